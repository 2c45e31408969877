#pragma once

#include "app/engine/speed_sampler.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

/// The download and upload speed of the last minutes. It repaints only when a sample changes the picture.
class SpeedGraphCard : public Box {
public:
    SpeedGraphCard(Context context, const SpeedSampler& sampler);
};

}  // namespace kivo::ui
