#pragma once

#include <windows.h>

#include <fwpmu.h>

#include <span>
#include <vector>

namespace kivo::service {

/// Of the filters that match a connection, the heaviest decides. Conditions on one field are alternatives; conditions
/// on different fields must all hold.
struct Filter {
    GUID layer;
    FWP_ACTION_TYPE action;
    UINT8 weight;
    std::vector<FWPM_FILTER_CONDITION0> conditions;
};

/// The app ids of the programs that may reach everything. They must outlive the filters made from them.
using TrustedPrograms = std::span<FWP_BYTE_BLOB* const>;

std::vector<Filter> OutboundFilters(TrustedPrograms programs);
std::vector<Filter> InboundFilters(TrustedPrograms programs);

}  // namespace kivo::service
