#pragma once

#include "app/account/pages/devices_flow.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

class Badge;
class Box;
class Button;
class IconView;
class Label;
class PictureView;
class Reveal;
class TextField;

/// One device: its kind, name, program and when it was last seen, over details and buttons that fold out. Those and
/// the field for its name are made when first wanted, as a long list makes a card for each device that it shows.
class DeviceCard : public Tappable {
public:
    /// What the list knows about the device.
    struct Standing {
        bool own = false;
        bool isNew = false;
        bool stale = false;
        bool expanded = false;
    };

    DeviceCard(DevicesFlow& flow, const DeviceRecord& device, Action onTap);

    void setDevice(const DeviceRecord& device, Standing standing, Time now);
    void queueRemoval() { flow_.queueRemovals({device_}); }

private:
    template <class W>
    W* part(W* widget, const char* name) const;
    QWidget* makeNamePart();
    void makeNameField();
    QWidget* makeStatusPart();
    void makeDetails();

    void showName(bool isNew, bool editing);
    void showStatus(Standing standing, bool editing, Time now);
    void showFacts(bool own, Time now);
    void saveName();

    DevicesFlow& flow_;
    DeviceRecord device_;
    Action onTap_;

    Box* body_;
    Box* firstLine_;
    IconView* kind_;
    Box* names_;
    Label* name_;
    Badge* new_;
    TextField* nameField_ = nullptr;
    PictureView* flag_;
    IconView* viaVpn_;
    Label* client_;

    QWidget* spinner_;
    Box* editButtons_;
    Box* seen_;
    Label* age_;
    Label* belowAge_;

    Reveal* details_ = nullptr;
    std::vector<Label*> facts_;
    Button* rename_ = nullptr;
    Button* remove_ = nullptr;
};

}  // namespace kivo::ui
