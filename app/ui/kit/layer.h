#pragma once

#include "app/base/task.h"
#include "app/ui/kit/text.h"
#include "app/ui/kit/theme.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <optional>

namespace kivo::ui {

/// Something modal inside the window: a dialog, a sheet, a pushed page or a menu. Make it with `new` and give it to
/// `showDialog`, or `open` it; it deletes itself once finished, and the focus goes back to where it was.
class Layer : public QWidget {
    Q_OBJECT

public:
    void open();
    /// Closes the layer with a result, whatever its close rule. Only the first call counts.
    void finish(std::any result = {});
    Task<std::any> finished() const { return result_.wait(); }

    /// The close rule, which Escape, a tap outside and the back arrow all go through: nothing while the layer is not
    /// closable, else the close action, else `finish` without a result.
    void requestClose();
    void setClosable(bool closable);
    void setCloseAction(Action action) { closeAction_ = std::move(action); }
    /// What Enter does when the focused control has no use for it.
    void setDefaultAction(Action action) { defaultAction_ = std::move(action); }

signals:
    void closableChanged(bool closable);

protected:
    struct Look {
        Duration opening = 140ms;
        Duration closing = 180ms;
        bool coversTitleBar = false;
    };

    explicit Layer(Look look);

    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Window;

    Look look_;
    bool closable_ = true;
    Action closeAction_;
    Action defaultAction_;
    Promise<std::any> result_;
    QPointer<QWidget> previousFocus_;
};

/// Opens `layer` and gives what it finished with, which must be a `Result`; none when it was dismissed.
template <class Result = bool>
Task<std::optional<Result>> showDialog(Layer* layer)
{
    layer->open();
    std::any result = co_await layer->finished();
    co_return result.has_value() ? std::optional(std::any_cast<Result>(std::move(result))) : std::nullopt;
}

/// A layer that fills the window below the title bar, on the backdrop.
class Page : public Layer {
public:
    explicit Page(QWidget* content = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

/// A layer with one panel that casts a shadow. A tap outside the panel asks it to close.
class PanelLayer : public Layer {
protected:
    PanelLayer(Look look, const QColor& scrim, const Surface& surface);

    void setPanel(QWidget* panel);
    /// Where `panel` goes within the layer.
    virtual QRect placePanel(const QWidget* panel) const = 0;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor scrim_;
    Surface surface_;
    QWidget* panel_ = nullptr;
};

}  // namespace kivo::ui
