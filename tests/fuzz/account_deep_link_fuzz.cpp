// Whatever link a web page sends, only a well-formed code or a link on the operator's own host comes out of it.

#include "app/account/deep_link.h"
#include "app/account/invite_code.h"
#include "app/base/url.h"
#include "common/operator_profile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kivo;
    const QString link = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    int meanings = matchOpenLink(link);
    for (const auto& code : {matchPairLink(link), matchInviteLink(link)}) {
        meanings += code.has_value();
        if (code && normalizeInviteCode(*code) != code)
            std::abort();
    }
    if (const auto text = parseSubscriptionLink(link)) {
        ++meanings;
        const auto url = Url::parse(*text);
        if (!url || !url->isHttps() || url->host != operator_profile::kSubscriptionHost)
            std::abort();
    }
    if (meanings > 1)
        std::abort();
    return 0;
}
