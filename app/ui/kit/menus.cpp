/*
 * Builds menus out of rows, chips and an optional header, and shows them as layers over the
 * window. Menu::addEntries turns each entry into a MenuRow or a picker of chips, and a choice
 * finishes the layer with the chosen id. showContextMenu and showChoiceMenu hand that id to the
 * awaiting caller, while PopupMenu opens the same Menu itself and runs the chosen item's action. A
 * MenuStyle carries the sizes and line rules in which the three kinds differ.
 */
#include "app/ui/kit/menus.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/layer.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/pictures.h"
#include "app/ui/kit/scroll_area.h"
#include "app/ui/kit/tappable.h"
#include "app/ui/kit/window.h"

#include <QKeyEvent>

#include <algorithm>

namespace kivo::ui {
namespace {

struct MenuStyle {
    int rowHeight;
    int inset;
    int iconSize;
    int gap;
    int textSize;
    int minWidth;
    int maxWidth;
    QColor iconColor;
    // True puts a line between all rows; false only sets the first entry apart. An entry that
    // starts a group gets a line in either case.
    bool linesBetweenAll;
    double borderAccent;
};

constexpr MenuStyle kContext{28, 10, 16, 8, 13, 96, QWIDGETSIZE_MAX, color::kText, true, 0};
constexpr MenuStyle kChoice{34, 12, 18, 10, 13, 240, 320, color::kMuted, false, 0};
constexpr MenuStyle kPopup{40, 16, 18, 12, 14, 180, QWIDGETSIZE_MAX, color::kAccent, true, 0.55};

class MenuRow : public Tappable {
public:
    MenuRow(const MenuEntry& entry, const MenuStyle& style, bool anyChecked, Action choose)
        : Tappable(nullptr, std::move(choose)), entry_(entry), style_(style), anyChecked_(anyChecked)
    {
        label_.set(entry.label);
        setObjectName("menu " + entry.id);
        setCheckable(anyChecked);
        setChecked(entry.checked);
        on({.radius = 0});
    }

    /// Measured in the checked style, so that the menu keeps its width when the check moves.
    QSize sizeHint() const override
    {
        // In kChoice the label starts at 12 + 18 + 10 = 40. The right side takes 40 as well when
        // an entry is checked, otherwise 12, so a label of 100 asks for 180 or 152.
        return {leading() + labelStyle(anyChecked_).widthOf(label_.value()) + trailing(), style_.rowHeight};
    }

private:
    int leading() const { return style_.inset + style_.iconSize + style_.gap; }
    int trailing() const { return style_.inset + (anyChecked_ ? style_.gap + style_.iconSize : 0); }

    TextStyle labelStyle(bool checked) const
    {
        const TextStyle plain = type::kBody.sized(style_.textSize);
        return checked ? plain.semibold().in(color::kAccent) : plain;
    }

    // Keeps a click from toggling the row: the mark follows entry_.checked, as given when the menu
    // was built.
    void nextCheckState() override {}

    void paintContent(Painter& painter) override
    {
        const QRectF mark(style_.inset, 0, style_.iconSize, height());
        const int flagTop = (height() - 13) / 2;  // On a whole pixel, where the flag's edges stay sharp.
        if (!painter.drawFlag(QRectF(style_.inset, flagTop, 18, 13), entry_.countryCode))
            painter.drawIcon(mark, entry_.icon, style_.iconColor);
        painter.drawLabel(rect().adjusted(leading(), 0, -trailing(), 0), label_.value(), labelStyle(entry_.checked));
        // Moves the mark to the same inset from the right edge: in a kChoice row 240 wide it
        // shifts by 240 - 24 - 18 = 198, from 12 to 210, and ends at 228.
        if (entry_.checked)
            painter.drawIcon(mark.translated(width() - 2 * style_.inset - style_.iconSize, 0), Icon::check,
                             color::kAccent);
    }

    MenuEntry entry_;
    const MenuStyle& style_;
    bool anyChecked_;
    BoundText label_ = paintedText(this);
};

Tappable* segmentChip(const MenuEntry& entry, Action choose)
{
    constexpr double kRadius = 7;
    auto* chip = tappable(centered(label(entry.label, type::kSmall.semibold()))->pad(6, 0), std::move(choose));
    chip->setMinimumWidth(30);
    chip->setCheckable(true);
    chip->setChecked(entry.checked);
    chip->on(entry.checked ? surface::tinted(color::kAccent, 0.25, 1, kRadius)
                           : Surface{.border = color::kOutline, .radius = kRadius});
    return named(withHeight(chip, 24), "menu " + entry.id);
}

class Menu : public PanelLayer {
public:
    // The base class has to read the parameter `style`, since style_ is not constructed yet at
    // that point.
    Menu(QPoint position, const MenuStyle& style)
        : PanelLayer({90ms, 60ms, true}, color::kClear,
                     {color::kRaised,
                      style.borderAccent > 0 ? alpha(color::kAccent, style.borderAccent) : color::kOutline,
                      radius::kControl}),
          position_(position),
          style_(style),
          rows_(column(0))
    {
        setPanel(padded({1, 5, 1, 5}, scrolling(rows_)));
    }

    // Call it before addEntries, because rows are appended in call order; the first entry then
    // gets a line above it where lines go between all. A click on the header closes the menu
    // without an id.
    void addHeader(const QString& text)
    {
        Label* about = label(text, type::kCaption);
        about->setMaximumWidth(280);
        auto* content = column(0, {about})->align(Align::start)->pad(16, 8);
        auto* header = rows_->add(named(tappable(content, [this] { finish(); })->on({.radius = 0}), "menu about"));
        header->setFocusPolicy(Qt::NoFocus);
    }

    /// `chosen` runs after the menu has finished with the entry's id.
    void addEntries(const std::vector<MenuEntry>& entries, std::function<void(size_t)> chosen = {})
    {
        // Decided for the whole list, so that all rows reserve the same room for a check mark.
        const bool anyChecked = std::ranges::any_of(entries, &MenuEntry::checked);
        for (size_t index = 0; index < entries.size(); ++index) {
            // With three ungrouped entries and no header, kChoice gets one line, before index 1,
            // and kContext gets two, before 1 and 2.
            if (entries[index].startsGroup || (!style_.linesBetweenAll && index == 1))
                rows_->add(column(0, {divider()})->pad(0, 4));
            else if (style_.linesBetweenAll && rows_->layout()->count() > 0)
                rows_->add(divider());
            if (!entries[index].segments.empty()) {
                addSegmentPicker(entries[index]);
                continue;
            }
            // Copies the index and the id, because `entries` may be gone when the row is clicked.
            // Chips do not call `chosen`; they only give their id.
            rows_->add(new MenuRow(entries[index], style_, anyChecked, [this, chosen, index, id = entries[index].id] {
                finish(id);
                if (chosen)
                    chosen(index);
            }));
        }
    }

private:
    void addSegmentPicker(const MenuEntry& entry)
    {
        Label* caption = label(entry.label, type::kSmall.bold())->lines(1);
        Box* picker = rows_->add(row(3, {withWidth(caption, 100)})->pad(style_.inset, 5));
        for (const MenuEntry& segment : entry.segments)
            picker->add(segmentChip(segment, [this, id = segment.id] { finish(id); }));
    }

    QRect placePanel(const QWidget* panel) const override
    {
        constexpr int kMargin = 8;
        const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        // The style's limits come first and the window has the last word: a kChoice panel that
        // prefers 200 gets 240, or less where the room is narrower.
        const int menuWidth =
            std::min(std::clamp(preferredWidth(panel), style_.minWidth, style_.maxWidth), room.width());
        const int menuHeight = std::min(heightFor(panel, menuWidth), room.height());
        const QPoint wanted = mapFromGlobal(position_);
        // In a layer 800 wide, a menu of 240 wanted at 700 moves left to 800 - 8 - 240 = 552. The
        // outer max keeps the top left corner at the margin when room is short.
        return {std::max(kMargin, std::min(wanted.x(), width() - kMargin - menuWidth)),
                std::max(kMargin, std::min(wanted.y(), height() - kMargin - menuHeight)), menuWidth, menuHeight};
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Down && event->key() != Qt::Key_Up)
            return PanelLayer::keyPressEvent(event);
        setKeyboardInUse(true);
        focusNextPrevChild(event->key() == Qt::Key_Down);
    }

    QPoint position_;
    const MenuStyle style_;  // Its rows refer to it.
    Box* rows_;
};

// Not a coroutine: the menu is complete before this returns, and it copies the style and the
// entries, so both references need to last only for the call.
Task<std::optional<QString>> showMenu(QPoint position, const std::vector<MenuEntry>& entries, const MenuStyle& style)
{
    auto* menu = new Menu(position, style);
    menu->addEntries(entries);
    return showDialog<QString>(menu);
}

}  // namespace

Task<std::optional<QString>> showContextMenu(QPoint position, std::vector<MenuEntry> entries)
{
    return showMenu(position, entries, kContext);
}

Task<std::optional<QString>> showChoiceMenu(QPoint position, std::vector<MenuEntry> entries)
{
    return showMenu(position, entries, kChoice);
}

PopupMenu::PopupMenu(QWidget* anchor, std::function<std::vector<PopupMenuItem>()> items, Text header)
    : QObject(anchor), anchor_(anchor), items_(std::move(items)), header_(std::move(header))
{}

PopupMenu::~PopupMenu()
{
    if (menu_ && Window::instance()) {
        menu_->hide();  // No fading picture: the anchor's ancestors may be half destroyed.
        menu_->finish();
    }
}

void PopupMenu::openAt(QPoint position)
{
    // A finished menu can still exist while hidden, so a hidden one counts as closed and a new one
    // is built.
    if (menu_ && !menu_->isHidden())
        return menu_->finish();

    // One snapshot feeds both the rows and the actions, so a chosen index stays right even if
    // items_ would give another list by then.
    const std::vector<PopupMenuItem> items = items_();
    std::vector<MenuEntry> entries;
    entries.reserve(items.size());
    for (const PopupMenuItem& item : items)
        entries.push_back({item.id, item.icon, item.label, item.checked});

    MenuStyle style = kPopup;
    style.rowHeight = rowHeight_.value_or(style.rowHeight);
    auto* menu = new Menu(position, style);
    if (const QString header = header_(); !header.isEmpty())
        menu->addHeader(header);
    menu->addEntries(entries, [items](size_t index) {
        if (items[index].action)
            items[index].action();
    });
    menu_ = menu;
    menu->open();
}

void PopupMenu::openBelowAnchor()
{
    openAt(anchor_->mapToGlobal(QPoint(0, anchor_->height() + 4)));
}

}  // namespace kivo::ui
