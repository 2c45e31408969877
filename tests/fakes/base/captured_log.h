#pragma once

#include "app/base/log.h"

#include <QStringList>

namespace kivo {

/// Collects what is logged while it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        setLogSink([this](const QString& message) { lines.append(message); });
    }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    ~CapturedLog() { setLogSink({}); }

    /// How many messages contain the text.
    qsizetype count(const QString& text) const { return lines.filter(text).size(); }
    bool contains(const QString& text) const { return count(text) > 0; }

    QStringList lines;
};

}  // namespace kivo
