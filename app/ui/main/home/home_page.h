#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"
#include "app/ui/main/servers/dashboard_drag_state.h"

namespace kivo::ui {

class Halo;
class HomeScrollView;
class ServerListView;

/// The dashboard: a top group and two columns of blocks, which stand side by side when there is room and otherwise one
/// under the other. Its views move between the places; none is made again.
class HomePage : public Box {
    Q_OBJECT

public:
    explicit HomePage(AppController& app);

    /// In a short frame, the top group scrolls with the rest.
    void setFrameSize(QSize size);

    /// How high the page would have to be, at its width, to show everything without scrolling.
    int wantedHeight() const;

signals:
    void wantedHeightChanged();

private:
    /// Notices, then the blocks of `ids`.
    struct Column {
        Box* box = nullptr;
        QStringList ids;
    };

    QWidget* makeLeftColumn();
    void arrangePanes();
    void refresh();
    QStringList shownIds(const QStringList& blocks) const;
    void fill(Column& column, const QStringList& ids);
    QWidget* viewOf(const QString& id);
    void reportHeight();
    bool event(QEvent* event) override;

    AppController& app_;
    DashboardDragState drag_;
    bool wide_ = false;
    bool short_ = false;
    int reportedHeight_ = 0;

    Box* topGroup_;
    Column left_;
    Column right_;
    Halo* cardGlow_ = nullptr;
    QList<ServerListView*> serverLists_;
    QHash<QString, QWidget*> views_;

    Box* fixedTop_;
    Box* scrolledLeft_;
    HomeScrollView* scrollView_;
    Box* leftPane_;
    Box* scrolledRight_;
    QWidget* rightPane_;
};

}  // namespace kivo::ui
