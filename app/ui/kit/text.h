#pragma once

#include <QString>

#include <concepts>
#include <cstddef>
#include <functional>

class QObject;
class QWidget;

namespace kivo::ui {

using Action = std::function<void()>;

/// What a control is given to show: a fixed string, a `_tr` literal, or a function that makes the string. The last
/// two are evaluated again, in place, when the language changes.
class Text {
public:
    Text() = default;
    Text(QString fixed) : fixed_(std::move(fixed)) {}
    Text(const char* fixed) : fixed_(QString::fromUtf8(fixed)) {}
    template <std::invocable Make>
    Text(Make make) : make_(std::move(make))
    {}

    QString operator()() const { return make_ ? make_() : fixed_; }
    bool isFixed() const { return !make_; }

private:
    QString fixed_;
    std::function<QString()> make_;
};

/// Holds a control's Text and hands the control each new value of it.
class BoundText {
public:
    BoundText(QObject* owner, std::function<void(const QString&)> apply);

    BoundText(const BoundText&) = delete;

    void set(Text text);
    const QString& value() const { return value_; }

private:
    void evaluate();

    QObject* owner_;
    std::function<void(const QString&)> apply_;
    Text text_;
    QString value_;
    bool listening_ = false;
};

/// The text of a widget that paints it itself: a change measures and repaints the widget and tells screen readers.
BoundText paintedText(QWidget* owner);

}  // namespace kivo::ui

namespace kivo {

/// A user text that follows the language: `i18n::tr` of the literal, whenever it is needed.
ui::Text operator""_tr(const char* russian, std::size_t size);

}  // namespace kivo
