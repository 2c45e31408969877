#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

class Label;
class TwoPaneRow;

/// The tinted tile that leads a settings row.
class RowIcon : public QWidget {
public:
    explicit RowIcon(Icon icon);

    void setActive(bool active);
    /// Shows a spinner in place of the icon.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Icon icon_;
    bool active_ = true;
    Animation spin_;
};

/// The one row layout of every settings list. A tap runs `onTap`, or else opens the help.
class SettingsRow : public Tappable {
public:
    struct Options {
        Icon icon = Icon::none;
        Text title = {};
        Text subtitle = {};
        /// Makes the subtitle a link to a help dialog with this text, which works even in an inactive row.
        Text helpText = {};
        QWidget* trailing = nullptr;
        Action onTap = {};
        bool titleTwoLines = false;
        bool boldTitle = false;
        /// The trailing control may move below the texts, and the subtitle is never cut.
        bool wideTrailing = false;
    };

    explicit SettingsRow(Options options);

    void setSubtitle(Text subtitle);
    /// One more line under the subtitle; empty for none.
    void setNote(Text note, const QColor& color = color::kMuted);
    /// An inactive row is dimmed and ignores taps. Its trailing control is enabled separately.
    void setActive(bool active);

private:
    QWidget* makeTexts();
    void titleChanged(const QString& title);
    Action helpAction() const;

    Options options_;
    RowIcon* icon_;
    Label* title_;
    Label* subtitle_;
    Label* note_;
    Tappable* hint_ = nullptr;
    TwoPaneRow* panes_ = nullptr;
    BoundText titleText_;
};

/// A card of `rows` with lines between those that are shown.
Box* rowsCard(const Widgets& rows);

/// `content` under a caption and, where there is one, an explanation.
Box* section(Text caption, QWidget* content, Text about = {});

void showRowHelp(Text title, Text text);

}  // namespace kivo::ui
