#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

#include <functional>

class QLineEdit;

namespace kivo::ui {

class IconView;
class Label;

/// A one-line input in a filled frame, with a label above it and a helper or error line below.
class TextField : public Box {
public:
    struct Options {
        Text label = {};
        /// Shown inside the empty field.
        Text hint = {};
        Text helper = {};
        Icon icon = Icon::none;
        /// Takes the focus whenever the field appears.
        bool autofocus = false;
        /// Runs for the user's edits, not for `setText`.
        std::function<void(const QString&)> onEdited = {};
        Action onSubmit = {};
    };

    explicit TextField(Options options);

    QString text() const;
    void setText(const QString& text);
    void setLabel(Text label) { name_.set(std::move(label)); }
    void setHint(Text hint) { hint_.set(std::move(hint)); }
    void setIcon(Icon icon);
    /// Marks the field and replaces the helper line; empty for none.
    void setError(Text error) { error_.set(std::move(error)); }

    /// Masks the text, with or without an eye button that shows it.
    TextField* password(bool revealable = true);
    /// Passes the text through `filter` at every edit, so that a paste is cleaned up where a validator would refuse it.
    TextField* filtered(std::function<QString(QString)> filter);
    /// Puts a control, usually a compact icon button, at the end of the frame.
    TextField* trailing(QWidget* control);
    TextField* textStyle(const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft);
    /// 36 high in place of 44.
    TextField* compact();
    /// For validators, a length limit, the selection and the like.
    QLineEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showName(const QString& name);
    void restyle();
    void takeFocus();

    Options options_;
    Label* label_;
    IconView* icon_;
    QLineEdit* edit_;
    Box* frame_;
    Label* below_;
    BoundText name_;
    BoundText hint_;
    BoundText error_;
    bool focusedWhenDisabled_ = false;
};

}  // namespace kivo::ui
