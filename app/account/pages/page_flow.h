#pragma once

#include "app/account/cabinet/errors.h"
#include "app/base/task.h"
#include "app/core/i18n.h"

#include <QObject>

namespace kivo {

/// The logic of one page or dialog, without its widgets. The view owns it, calls its handlers, and redraws on `changed`
/// and on the app's own notification. Destroying it stops its steps; a request that is under way still completes.
class PageFlow : public QObject {
    Q_OBJECT

public:
    bool busy() const { return busy_; }
    /// For the user; empty when there is none.
    QString error() const { return i18n::retranslate(error_); }

signals:
    void changed();

protected:
    /// How a step awaits: it goes on only while the page is there.
    template <typename T>
    Task<T> whileOpen(Task<T> task) const
    {
        return whileAlive(this, std::move(task));
    }

    /// Unless the page is busy, makes it so for the length of the step. A CabinetError becomes the error text.
    void runBusy(std::function<Task<>()> step);

    void setBusy(bool busy);
    void setError(const QString& text);

private:
    Task<> awaitStep(std::function<Task<>()> step);

    bool busy_ = false;
    QString error_;
};

}  // namespace kivo
