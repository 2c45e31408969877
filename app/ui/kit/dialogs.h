#pragma once

#include "app/ui/kit/layer.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class Label;

/// A card in the middle of the dimmed window, with a title, content that scrolls when it must, and buttons.
class AlertDialog : public PanelLayer {
public:
    AlertDialog(Text title, QWidget* content);
    AlertDialog(Text title, Text text);

    void setButtons(const Widgets& buttons) { buttons_->setChildren(buttons); }

private:
    QRect placePanel(const QWidget* panel) const override;

    Box* buttons_;
};

/// True from the confirm button ("Понятно" unless a label is given, which also adds "Отмена" and its false);
/// none when dismissed.
Task<std::optional<bool>> showMessageDialog(Text title, Text text, std::optional<Text> confirmLabel = std::nullopt);

/// A dialog that fills the window: a bar with a back arrow, a title and actions, over a body. Both are of limited
/// width, centred in a wider window.
class SheetFrame : public Page {
public:
    SheetFrame(Text title, int maxWidth);

    void setTitle(Text title);
    void setActions(const Widgets& actions) { actions_->setChildren(actions); }
    /// What stands under the bar at the full width, such as tabs.
    void setBottom(QWidget* bottom) { bottom_->setChildren({bottom}); }
    /// The body gets the full height.
    void setBody(QWidget* body) { body_->setChildren({expanded(body)}); }
    void setMaxWidth(int width);

private:
    Box* bar_;
    Label* title_;
    Box* actions_;
    Box* bottom_;
    Box* body_;
};

/// A SheetFrame of content over a row of buttons. They scroll together, unless the content is to `fill` the height.
class DialogSheet : public SheetFrame {
public:
    explicit DialogSheet(Text title, bool fill = false);

    void setContent(QWidget* content) { content_->setChildren({expanded(content)}); }
    void setButtons(const Widgets& buttons) { buttons_->setChildren(buttons); }

private:
    Box* content_;
    Box* buttons_;
};

}  // namespace kivo::ui
