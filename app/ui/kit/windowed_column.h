#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

namespace kivo::ui {

/// A column of rows known by their keys, of which only those in and near the view exist, so that a new list or a
/// scroll costs the same for any length. A list of the usual length exists as a whole, which is what a screen reader
/// can browse. A row lives for as long as its key stays listed in view, so a new list disturbs neither typing nor
/// dragging. A row that does not exist counts as high as it was when it last did, or as a row of its kind.
class WindowedColumn : public QWidget {
public:
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    /// The rows that exist.
    qsizetype rowCount() const { return rows_.size(); }

protected:
    explicit WindowedColumn(int spacing);

    /// The rows of keys that stay listed are shown again. A key that comes twice has one row.
    void setKeys(const QStringList& keys);
    const QStringList& keys() const { return keys_; }
    QWidget* rowOf(const QString& key) const { return rows_.value(key); }

    /// A new row, shown as `showRow` would.
    virtual QWidget* makeRow(const QString& key) = 0;
    virtual void showRow(const QString& key, QWidget* row) = 0;
    /// A row that exists out of view too, such as one that the user is busy with. The focused one always is.
    virtual bool keepsRow(const QString&) const { return false; }
    /// Rows of one kind are about as high as each other.
    virtual int kindOf(const QString&) const { return 0; }

    bool event(QEvent* event) override;

private:
    /// Makes the rows that are due and drops the others, then lays them out.
    void place();
    bool kept(const QString& key) const;
    int heightOf(qsizetype index, int width) const;

    int spacing_;
    QStringList keys_;
    std::vector<int> kinds_;  ///< Of each key.
    QHash<QString, QWidget*> rows_;
    QHash<QString, int> heights_;  ///< At `measuredWidth_`.
    QHash<int, int> typical_;      ///< By kind.
    int measuredWidth_ = -1;
    int placedHeight_ = 0;  ///< At `measuredWidth_`.
    bool placing_ = false;
};

}  // namespace kivo::ui
