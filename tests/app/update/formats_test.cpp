/*
 * Pins down how strictly the update's manifest, file list, version numbers and addresses are read.
 * Each test starts from a valid text and spoils one thing at a time, so a rejection can only come
 * from that change. Faults in required values reject a manifest, faults in optional ones drop just
 * that value, and a file list is refused as a whole.
 */
#include "app/base/json.h"
#include "app/update/update_file_list.h"
#include "app/update/update_manifest.h"
#include "app/update/update_urls.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Digits of the right length are enough here, because parsing checks only the form; digest and
// signatures are not verified at this stage.
const QString kDigest(64, u'a');
const QString kSignature(128, u'b');

std::optional<UpdateManifest> manifestWith(const Json& changes)
{
    Json document{{"version", "1.2"}, {"url", "Setup.exe"},           {"sha256", kDigest},
                  {"files", "list"},  {"filesSignature", kSignature}, {"installerSignature", kSignature}};
    document.update(changes);
    // Relative addresses in the document are resolved against this one, so they end up in the same
    // folder and on the same host.
    return parseManifest(QString::fromUtf8(json::encode(document)), Url::of("https://host.test/dir/windows.json"));
}

TEST(UpdateManifest, FaultInARequiredValueRejectsIt)
{
    // A trailing newline would slip past a pattern that merely ends in $. An address beginning
    // with two slashes keeps the scheme but changes the host. Notes may be absent, yet the wrong
    // type still rejects the manifest.
    const std::pair<const char*, Json> faults[] = {
        {"version", "1.2\n"},
        {"version", "1..2"},
        {"version", "../1"},
        {"version", 1},
        {"url", nullptr},
        {"url", "http://host.test/a.exe"},
        {"url", "//other.test/a.exe"},
        {"sha256", kDigest + 'a'},
        {"notes", 5},
    };
    for (const auto& [key, value] : faults)
        EXPECT_FALSE(manifestWith({{key, value}})) << key << value;
    EXPECT_FALSE(parseManifest("[]", manifestUrl(false)));
}

TEST(UpdateManifest, FaultInAnOptionalValueDropsOnlyThat)
{
    // An upper-case digest is accepted and stored in lower case, whereas upper-case signatures are
    // not. The unreadable size does no harm to the rest.
    const auto whole = manifestWith({{"sha256", kDigest.toUpper()}, {"size", "big"}}).value();
    EXPECT_EQ(whole.sha256, kDigest);
    EXPECT_EQ(whole.installerUrl.toString(), "https://host.test/dir/Setup.exe");
    EXPECT_EQ(whole.fileList.value().url.toString(), "https://host.test/dir/list");

    // The list needs both an address on the manifest's host and a well-formed signature; losing
    // either one drops it.
    EXPECT_FALSE(manifestWith({{"files", "https://other.test/list"}}).value().fileList);
    EXPECT_FALSE(manifestWith({{"filesSignature", kSignature.toUpper()}}).value().fileList);
    EXPECT_FALSE(manifestWith({{"installerSignature", kSignature + 'b'}}).value().installerSignature);
}

TEST(UpdateManifest, InstallerGetsItsOwnNameOnlyWhenThatIsHarmless)
{
    EXPECT_EQ(installerFileName(manifestWith({{"url", "a/My_Setup-1.exe?x"}}).value()), "My_Setup-1.exe");
    // A space, an encoded backslash, another extension and an empty name each lead to the name
    // built from the version.
    for (const char* url : {"My Setup.exe", "..%5Cup.exe", "run.bat", "folder/"})
        EXPECT_EQ(installerFileName(manifestWith({{"url", url}}).value()), "KivoVPN-Setup-1.2.exe") << url;
}

TEST(UpdateManifest, VersionsCompareAsNumbers)
{
    // Parts compare one by one, 10 above 9, and missing parts count as zero: 1.0.0 equals 1.0, but
    // 0.4.1 is above 0.4.
    EXPECT_TRUE(isNewerVersion("0.10", "0.9.99"));
    EXPECT_TRUE(isNewerVersion("0.4.68+build", "0.4.67"));
    EXPECT_FALSE(isNewerVersion("1.0.0", "1.0"));
    EXPECT_FALSE(isNewerVersion("0.4", "0.4.1"));
}

TEST(UpdateFileList, IsTakenWholeOrNotAtAll)
{
    const QByteArray head = "kivovpn-update 1\nversion 0.5\n";
    const QByteArray hash = kDigest.toLatin1();
    const QByteArray good = head + hash + " 7 data (1)/a+b.png\n\n";
    // The second size does not fit into 32 bits. Its ten digits are accepted, while eleven are
    // refused below.
    const auto entries = parseUpdateFileList(good + hash + " 9999999999 b", "0.5").value();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].path, "data (1)/a+b.png");
    EXPECT_EQ(entries[1].size, 9'999'999'999);

    // The valid entry stays in front each time, so one bad line has to discard the good one too.
    for (const char* rest :
         {" 1 a/../b", " 1 ./a", " 1 /a", " 1 a/", " 1 C:a", " 1 a\\b", " 1 a\r", "  1 a", " 12345678901 a"})
        EXPECT_FALSE(parseUpdateFileList(good + hash + rest, "0.5")) << rest;
    // Windows ignores letter case as well as dots and spaces at the end of a name, so all three
    // would write to the same file.
    for (const char* twice : {" 1 data (1)/a+b.png", " 1 Data (1)/A+B.PNG", " 1 data (1)./a+b.png. "})
        EXPECT_FALSE(parseUpdateFileList(good + hash + twice, "0.5")) << twice;
    EXPECT_FALSE(parseUpdateFileList(head, "0.5"));
    // The version must match as text, although 0.5 and 0.5.0 are equal as numbers.
    EXPECT_FALSE(parseUpdateFileList(good, "0.5.0"));
}

TEST(UpdateUrls, OnlyTheHostsRootIsMirrored)
{
    const Url mirrored = mirrorUrlFor(manifestUrl(true), true).value();
    EXPECT_EQ(mirrored.toString(), "https://mirror.test/kivo/releases/download/test/windows-beta.json");
    EXPECT_EQ(ownServerUrlFor(mirrored), manifestUrl(true));
    // A subfolder, plain http and a mirror address outside the release folder have no counterpart
    // in either direction.
    for (const char* url : {"https://update.kivo.test/a/b", "http://update.kivo.test/a", "https://mirror.test/a"}) {
        EXPECT_FALSE(mirrorUrlFor(Url::of(url), false)) << url;
        EXPECT_FALSE(ownServerUrlFor(Url::of(url))) << url;
    }
}

}  // namespace
}  // namespace kivo
