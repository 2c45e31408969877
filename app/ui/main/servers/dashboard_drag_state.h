#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kivo::ui {

/// What the views of the home page share while something is dragged: where the blocks are, and what a dragged
/// location is over. `changed` follows `dragActive` and `overHidden`.
class DashboardDragState : public QObject {
    Q_OBJECT

public:
    /// The columns as they are laid out now: the panes of the wide layout, or else their contents.
    QPointer<QWidget> leftColumn;
    QPointer<QWidget> rightColumn;
    /// The zone that hides a location dropped on it. It counts only while it is shown.
    QPointer<QWidget> hiddenDropArea;
    /// By block id. The server lists enter themselves.
    QHash<QString, QPointer<QWidget>> blocks;
    /// Set by a swap of blocks until the pointer has left them. Whoever starts a block's drag clears it.
    bool swapLatch = false;

    /// A location is being dragged.
    bool dragActive() const { return dragActive_; }
    /// Releasing it now would hide it.
    bool overHidden() const { return overHidden_; }
    void setDrag(bool active, bool overHidden = false);

signals:
    void changed();

private:
    bool dragActive_ = false;
    bool overHidden_ = false;
};

/// False for a widget that is missing or not shown.
bool liesIn(const QWidget* widget, QPoint globalPosition);

}  // namespace kivo::ui
