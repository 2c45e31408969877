#include "app/ui/kit/text_field.h"

#include "app/ui/kit/button.h"
#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/menus.h"
#include "app/ui/kit/pictures.h"
#include "app/ui/kit/tooltip.h"
#include "app/ui/kit/window.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

#include <utility>

namespace kivo::ui {
namespace {

/// Leaves the frame to the field, and masks with the same character on every system.
class BareStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement, const QStyleOption*, QPainter*, const QWidget*) const override {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override
    {
        return hint == SH_LineEdit_PasswordCharacter ? u'•' : QProxyStyle::styleHint(hint, option, widget, result);
    }
};

class Filter : public QValidator {
public:
    Filter(QObject* parent, std::function<QString(QString)> filter) : QValidator(parent), filter_(std::move(filter)) {}

    State validate(QString& text, int& cursor) const override
    {
        cursor = int(filter_(text.left(cursor)).size());
        text = filter_(text);
        return Acceptable;
    }

private:
    std::function<QString(QString)> filter_;
};

QLineEdit* makeEdit()
{
    static BareStyle* const style = new BareStyle;
    auto* edit = new QLineEdit;
    edit->setStyle(style);
    edit->setFrame(false);
    edit->setMinimumWidth(24);
    return edit;
}

Task<> showEditMenu(QLineEdit* edit, QPoint position)
{
    std::vector<MenuEntry> entries;
    if (edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal) {
        entries.push_back(menuEntry("cut", Icon::contentCut, "Вырезать"_tr));
        entries.push_back(menuEntry("copy", Icon::contentCopy, "Копировать"_tr));
    }
    entries.push_back(menuEntry("paste", Icon::contentPaste, "Вставить"_tr));
    if (!edit->text().isEmpty())
        entries.push_back(menuEntry("all", Icon::selectAll, "Выделить всё"_tr));

    // The menu takes the focus, and the selection goes with it.
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    auto menu = showContextMenu(position, entries);
    if (length > 0)
        edit->setSelection(start, length);

    const auto chosen = co_await whileAlive(edit, std::move(menu));
    if (chosen == "cut")
        edit->cut();
    else if (chosen == "copy")
        edit->copy();
    else if (chosen == "paste")
        edit->paste();
    else if (chosen == "all")
        edit->selectAll();
}

}  // namespace

TextField::TextField(Options options)
    : Box(6),
      options_(std::move(options)),
      label_(label({}, type::kSmall.weighted(500))->lines(1)),
      icon_(icon(Icon::none)),
      edit_(makeEdit()),
      frame_(row(8, {icon_, aligned(expanded(edit_), Align::fill)})),
      below_(label()->lines(4)),
      name_(this, [this](const QString& name) { showName(name); }),
      hint_(this, [this](const QString& hint) { edit_->setPlaceholderText(hint); }),
      error_(this, [this](const QString&) { restyle(); })
{
    setChildren({label_, withHeight(frame_->pad(12, 0, 6, 0), 44), below_});
    setFocusProxy(edit_);
    frame_->setFocusPolicy(Qt::ClickFocus);  // First, or it would become the proxy's policy too.
    frame_->setFocusProxy(edit_);
    edit_->installEventFilter(this);
    if (options_.onEdited)
        QObject::connect(edit_, &QLineEdit::textEdited, this, options_.onEdited);

    setLabel(options_.label);
    setHint(options_.hint);
    setIcon(options_.icon);
    textStyle(type::kBody);
    restyle();
}

QString TextField::text() const
{
    return edit_->text();
}

void TextField::setText(const QString& text)
{
    if (text != edit_->text())
        edit_->setText(text);
}

void TextField::setIcon(Icon icon)
{
    icon_->setIcon(icon);
    icon_->setVisible(icon != Icon::none);
}

TextField* TextField::password(bool revealable)
{
    edit_->setEchoMode(QLineEdit::Password);
    if (!revealable)
        return this;

    auto* eye = iconButton(Icon::visibility, "Показать пароль"_tr, {})->compact()->tint(color::kMuted);
    eye->setAction([this, eye] {
        const bool show = edit_->echoMode() == QLineEdit::Password;
        edit_->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(show ? Icon::visibilityOff : Icon::visibility);
        setTooltip(eye, show ? "Скрыть пароль"_tr : "Показать пароль"_tr);
    });
    return trailing(named(eye, "reveal password"));
}

TextField* TextField::filtered(std::function<QString(QString)> filter)
{
    edit_->setValidator(new Filter(edit_, std::move(filter)));
    return this;
}

TextField* TextField::trailing(QWidget* control)
{
    frame_->add(control);
    return this;
}

TextField* TextField::textStyle(const TextStyle& style, Qt::Alignment alignment)
{
    QPalette palette;
    palette.setColor(QPalette::Text, style.color);
    palette.setColor(QPalette::Disabled, QPalette::Text, color::kMuted);
    palette.setColor(QPalette::PlaceholderText, alpha(color::kMuted, 0.75));
    palette.setColor(QPalette::Highlight, mix(color::kRaised, color::kAccent, 0.45));
    palette.setColor(QPalette::HighlightedText, color::kText);
    palette.setColor(QPalette::Base, color::kClear);
    edit_->setPalette(palette);
    edit_->setFont(style.font());
    edit_->setAlignment(alignment | Qt::AlignVCenter);
    return this;
}

TextField* TextField::compact()
{
    frame_->setFixedHeight(36);
    return this;
}

bool TextField::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!options_.onSubmit || !isEnter(*static_cast<QKeyEvent*>(event)))
            break;
        Action{options_.onSubmit}();
        return true;
    case QEvent::ContextMenu:
        spawn(showEditMenu(edit_, static_cast<QContextMenuEvent*>(event)->globalPos()));
        return true;
    case QEvent::Show:
        if (options_.autofocus && !event->spontaneous())
            takeFocus();
        break;
    case QEvent::FocusOut:
        focusedWhenDisabled_ = !edit_->isEnabled();
        [[fallthrough]];
    case QEvent::FocusIn:
        restyle();
        break;
    case QEvent::EnabledChange:
        // A form that was busy goes on where the user left it.
        if (edit_->isEnabled() && std::exchange(focusedWhenDisabled_, false) && edit_->isVisible())
            takeFocus();
        break;
    default:
        break;
    }
    return false;
}

void TextField::showName(const QString& name)
{
    label_->setText(name);
    edit_->setAccessibleName(name);
}

void TextField::restyle()
{
    const bool failed = !error_.value().isEmpty();
    const bool focused = edit_->hasFocus();
    const QColor ink = failed ? color::kError : focused ? color::kAccent : color::kMuted;
    const QColor border = failed || focused ? alpha(ink, 0.7) : color::kOutline;
    frame_->on({alpha(color::kRaised, 0.5), border, radius::kControl, focused ? 1.5 : 1});
    label_->setColor(ink);
    icon_->setColor(ink);
    below_->setText(failed ? error_.value() : options_.helper);
    below_->setTextStyle(failed ? type::kSmall.in(color::kError) : type::kCaption);
}

void TextField::takeFocus()
{
    if (Window* window = Window::instance())
        window->offerFocus(edit_);
}

}  // namespace kivo::ui
