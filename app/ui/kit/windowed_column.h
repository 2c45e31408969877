#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <map>
#include <unordered_map>
#include <vector>

namespace kivo::ui {

/// A column of rows of which only those in and near the view exist, and the focused one and those the user is busy
/// with (and unless told otherwise the first and the last), so opening and scrolling cost the same for any number of
/// rows. A list of the usual length exists as a whole, which is what a screen reader can browse. The subclass keeps the
/// rows as data, each under an id of its own; a row lives for as long as its id stays listed in view, so a new list
/// disturbs neither typing nor dragging. Unless the rows are made anew each time, a row that leaves the view shows the
/// next one that comes into it.
class WindowedColumn : public QWidget {
public:
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    using Id = quint64;
    /// What exists besides the rows in and near the view.
    struct Kept {
        bool spares = true;  ///< Widgets of rows that left the view, to show the rows that come into it.
        bool ends = true;    ///< The first and the last row, where the keyboard comes in.
    };

    explicit WindowedColumn(int spacing);
    WindowedColumn(int spacing, Kept kept);

    virtual qsizetype rowCount() const = 0;
    virtual Id idAt(qsizetype index) const = 0;
    /// -1 when no row has the id any more.
    virtual qsizetype indexOf(Id id) const = 0;
    /// By default as high as the row's widget, or as it was when it last existed, or as a row of its kind.
    virtual int heightAt(qsizetype index, int width) const;
    /// Rows of one kind are about as high as each other.
    virtual int kindOf(qsizetype /*index*/) const { return 0; }
    /// A widget for the row, shown as `bindRow` would. The list becomes its parent.
    virtual QWidget* makeRow(qsizetype index) = 0;
    /// Has a widget show the row, one that showed another row or the same one before a change of its data.
    virtual void bindRow(QWidget* row, qsizetype index) = 0;
    /// After the row's widget has been placed, at a place that may be new.
    virtual void placedRow(QWidget* /*row*/, qsizetype /*index*/) {}
    /// A row that exists out of view too, such as one being dragged.
    virtual bool keepsRow(Id) const { return false; }

    /// After a change of the rows or of a row's height. The widgets of rows that are gone are deleted.
    void changed();
    /// After a change of the data of rows that may exist: each shows it again.
    void showAgain();
    QWidget* liveRow(Id id) const;
    /// Where each row starts at the list's width, and the end of the last one.
    const std::vector<int>& tops() const;

    bool event(QEvent* event) override;

private:
    /// Whether a row that exists is not as high as the places of the rows have it.
    bool heightsChanged() const;
    void place();
    void fillLiveRows();
    void dropGoneRows();

    int spacing_;
    size_t sparesKept_;
    bool endsKept_;
    std::map<Id, QWidget*> live_;
    std::vector<QWidget*> spares_;  ///< Hidden, for the rows that come into view.
    std::vector<QWidget*> order_;   ///< Of the live rows, as they were last placed.
    mutable std::vector<int> tops_;
    mutable int topsWidth_ = -1;
    mutable int otherWidth_ = -1;  ///< Of the last height asked for at another width.
    mutable int otherEnd_ = 0;
    std::unordered_map<Id, int> heights_;  ///< Of rows as they were last placed, at `heightsWidth_`.
    QHash<int, int> typical_;              ///< By kind, at `heightsWidth_`.
    int heightsWidth_ = -1;
    bool placing_ = false;
    bool placementDue_ = false;
};

/// A windowed column of rows known by text keys, such as addresses: a row lives for as long as its key stays listed.
class KeyedColumn : public WindowedColumn {
protected:
    using WindowedColumn::WindowedColumn;

    /// A key that comes twice has one row. Then `showAgain`, once the rows' data is in place.
    void setKeys(const QStringList& keys);
    const QStringList& keys() const { return keys_.keys(); }

    qsizetype rowCount() const final { return keys_.keys().size(); }
    Id idAt(qsizetype index) const final { return keys_.idAt(index); }
    qsizetype indexOf(Id id) const final { return keys_.indexOf(id); }

private:
    /// The same for a key for as long as it stays listed.
    class KeyIds {
    public:
        /// A key that comes twice has one row.
        void assign(const QStringList& keys);
        const QStringList& keys() const { return keys_; }
        Id idAt(qsizetype index) const { return order_[index]; }
        qsizetype indexOf(Id id) const { return places_.value(id, -1); }

    private:
        QStringList keys_;
        std::vector<Id> order_;  ///< The id of each key, in their order.
        QHash<QString, Id> ids_;
        QHash<Id, qsizetype> places_;
        Id next_ = 1;
    };

    KeyIds keys_;
};

}  // namespace kivo::ui
