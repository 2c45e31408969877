#pragma once

#include "app/ui/kit/layout.h"
#include "app/ui/kit/tappable.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Controls that hold a choice. They report what the user asks for and show only what `setValue` gives them, so a
// refused or failed change never shows as done.
namespace kivo::ui {

class Toggle : public Tappable {
public:
    using OnChanged = std::function<void(bool)>;

    bool value() const { return isChecked(); }
    /// Without `animated`, as a reused row shows another value at once.
    void setValue(bool value, bool animated = true);

protected:
    /// Without `onChanged` the control only shows its value, and clicks go to the row around it.
    Toggle(QSize size, bool value, OnChanged onChanged);

    /// 0 to 1 as the control turns on.
    double position() const { return position_.value(); }

private:
    void nextCheckState() override {}

    Tween position_;
};

class Switch : public Toggle {
public:
    Switch(bool value, OnChanged onChanged) : Toggle({44, 26}, value, std::move(onChanged)) {}

private:
    Surface currentSurface() const override;
    QColor inkColor() const override { return color::kWhite; }
    void paintContent(Painter& painter) override;
};

class CheckBox : public Toggle {
public:
    explicit CheckBox(bool value, OnChanged onChanged = {}) : Toggle({28, 28}, value, std::move(onChanged)) {}

private:
    void paintContent(Painter& painter) override;
};

class Radio : public Toggle {
public:
    explicit Radio(bool value, OnChanged onChanged = {}) : Toggle({28, 28}, value, std::move(onChanged)) {}

private:
    void paintContent(Painter& painter) override;
};

Switch* compactSwitch(bool value, Toggle::OnChanged onChanged);

/// A row of labels of which one is selected, under a marker that slides: the base of SegmentedChoice and Tabs.
class Selector : public Box {
public:
    enum class Look { segments, tabs };

    Selector(Look look, const std::vector<Text>& labels, int index, std::function<void(int)> onChosen);

    int index() const { return index_; }
    void setIndex(int index);
    /// One option's button, to give it an identifier or a tooltip.
    Tappable* option(int index) const { return options_[size_t(index)]; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
    int index_ = -1;
    std::vector<Tappable*> options_;
    Tween marker_;
};

/// Compact segments of which exactly one is selected.
template <class Value>
class SegmentedChoice : public Selector {
public:
    using Options = std::vector<std::pair<Value, Text>>;

    SegmentedChoice(const Options& options, const Value& value, std::function<void(Value)> onChanged)
        : Selector(Look::segments, labelsOf(options), 0,
                   [options, onChanged](int index) { onChanged(options[size_t(index)].first); }),
          options_(options)
    {
        setValue(value);
    }

    void setValue(const Value& value)
    {
        const auto found = std::ranges::find(options_, value, &Options::value_type::first);
        if (found != options_.end())
            setIndex(int(found - options_.begin()));
    }

private:
    static std::vector<Text> labelsOf(const Options& options)
    {
        std::vector<Text> labels;
        for (const auto& option : options)
            labels.push_back(option.second);
        return labels;
    }

    Options options_;
};

/// Equal tabs over a line. Unlike the other controls, it moves to the chosen tab by itself.
class Tabs : public Selector {
public:
    Tabs(const std::vector<Text>& labels, int index, std::function<void(int)> onChanged);
};

}  // namespace kivo::ui
