#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/text.h"

#include <QWidget>

#include <map>
#include <vector>

namespace kivo::ui {

class RuleRowView;

/// The user's rules, each editable in place. A row's handle moves it, by a drag or by the arrow keys.
///
/// Only the rows in and near the view exist, and the first, the last, the focused and the dragged one, so opening and
/// scrolling cost the same for any number of rules. Every row of a height class is as high as the others at a width.
class RuleListView : public QWidget {
public:
    /// `onEdited` follows every change but a move.
    RuleListView(const AppController& controller, Action onEdited);

    /// With their values as typed.
    QList<UserRule> rules() const;
    void setRules(const QList<UserRule>& rules);
    /// Blank rows make way for it.
    void append(const UserRule& rule);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    using Id = quint64;
    struct Entry {
        Id id;
        UserRule rule;
    };

    qsizetype indexOf(Id id) const;
    int heightOf(const UserRule& rule, int width) const;
    /// Where each row starts at the list's width, and the end of the last one.
    const std::vector<int>& tops() const;
    void changed();
    void place();
    void fillLiveRows();
    RuleRowView* makeRow(Id id, const UserRule& rule);
    void edited(RuleRowView* line);
    void removeRow(Id id);
    void moveRow(Id id, qsizetype to);
    void dragRow(Id id, QPoint position);

    const AppController& controller_;
    Action onEdited_;
    QList<Entry> entries_;
    Id nextId_ = 1;
    std::map<Id, RuleRowView*> live_;
    std::vector<RuleRowView*> spares_;  ///< Hidden, for the rows that come into view.
    std::vector<RuleRowView*> order_;   ///< Of the live rows, as they were last placed.
    Id dragged_ = 0;
    RuleRowView* plain_;    ///< Measures the rows without a server line.
    RuleRowView* proxied_;  ///< And those with one.
    mutable QHash<int, std::pair<int, int>> heights_;
    mutable std::vector<int> tops_;
    mutable int topsWidth_ = -1;
    bool placing_ = false;
    bool placementDue_ = false;
};

}  // namespace kivo::ui
