#pragma once

#include <QWidget>

#include <map>
#include <vector>

namespace kivo::ui {

/// A column of rows of which only those in and near the view exist, and the first, the last, the focused and the
/// pinned one, so opening and scrolling cost the same for any number of rows. A row that leaves the view shows the
/// next one that comes into it. The subclass keeps the rows as data, each under an id of its own.
class LazyRows : public QWidget {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    using Id = quint64;

    explicit LazyRows(int spacing);

    virtual qsizetype rowCount() const = 0;
    virtual Id idAt(qsizetype index) const = 0;
    /// -1 when no row has the id any more.
    virtual qsizetype indexOf(Id id) const = 0;
    virtual int heightAt(qsizetype index, int width) const = 0;
    /// A widget for the row, a child of this list.
    virtual QWidget* makeRow(qsizetype index) = 0;
    /// Has a widget that showed another row show this one.
    virtual void bindRow(QWidget* row, qsizetype index) = 0;
    /// After the row's widget has been placed, at a place that may be new.
    virtual void placedRow(QWidget* /*row*/, qsizetype /*index*/) {}

    /// After a change of the rows or of a row's height. The widgets of rows that are gone are deleted.
    void changed();
    QWidget* liveRow(Id id) const;
    /// Where each row starts at the list's width, and the end of the last one.
    const std::vector<int>& tops() const;

    Id pinned_ = 0;  ///< Kept made, as the row being dragged.

private:
    void place();
    void fillLiveRows();
    void dropGoneRows();

    int spacing_;
    std::map<Id, QWidget*> live_;
    std::vector<QWidget*> spares_;  ///< Hidden, for the rows that come into view.
    std::vector<QWidget*> order_;   ///< Of the live rows, as they were last placed.
    mutable std::vector<int> tops_;
    mutable int topsWidth_ = -1;
    bool placing_ = false;
    bool placementDue_ = false;
};

}  // namespace kivo::ui
