#pragma once

#include <QObject>
#include <QSize>
#include <QString>

namespace kivo {

/// The app's end of the channel to the runner, which owns the main window. No call fails or blocks.
class WindowChannel : public QObject {
    Q_OBJECT

public:
    /// Makes the view cover the client area again.
    virtual void fit() = 0;
    /// Lets the window's height follow the maximum until the user chooses a lower one.
    virtual void autoHeight() = 0;
    /// The most that the content can fill, in logical pixels; 0 for no limit. Applied later, from the event loop.
    virtual void setMaxHeight(double height) = 0;
    /// In physical pixels; invalid when the runner gives no answer.
    virtual QSize clientSize() = 0;
    /// Starts the runner's picture check.
    virtual void refit() = 0;

signals:
    /// A second instance has handed this link over.
    void link(const QString& text);
    /// A diagnostic for the log.
    void note(const QString& text);
};

}  // namespace kivo
