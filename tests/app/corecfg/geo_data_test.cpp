/*
 * Builds small geo files in a folder and checks what can be read back, both through a catalogue of
 * names and through a reader of single lists.
 */
#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/geo_reader.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/corecfg/core_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(GeoCatalog, FollowsTheFilesOfItsFolder)
{
    FakeClock clock;
    const CoreFolder folder;
    GeoCatalog catalog = clock.await(geoCatalogFor(folder.path()));
    for (const char* token : {"GEOSITE:Video", "geoip:home", "geoip:!HOME"})
        EXPECT_TRUE(catalog.geoTokenAvailable(token)) << token;
    for (const char* token : {"geosite:home", "geosite:!video", "geoip:!!home", "video"})
        EXPECT_FALSE(catalog.geoTokenAvailable(token)) << token;

    // A catalogue describes the folder as it was when requested, so a changed folder needs a new
    // request. A deleted geoip.dat gives an empty set, not a failure.
    folder.write("geosite.dat", geoSiteData({{"new", {}}}));
    QFile::remove(folder.path() + "/geoip.dat");
    catalog = clock.await(geoCatalogFor(folder.path()));
    EXPECT_EQ(catalog.siteCategories, QSet<QString>{"new"});
    EXPECT_TRUE(catalog.addressCategories.isEmpty());
}

TEST(GeoData, DamagedFilesHaveNoLists)
{
    const QByteArray whole = geoSiteData({{"a", {"domain:a.test"}}, {"b", {"domain:b.test"}}});
    // One cut byte or a few stray ones cost all the names, including those read before the damage.
    for (const QByteArray& damaged :
         {whole.chopped(1), whole + "\x10\x01", whole + "\x0a\xff\xff\xff\xff\x0f", whole + "\x0a\x80"})
        EXPECT_TRUE(readGeoCategoryNames(damaged).isEmpty()) << damaged.toHex().toStdString();

    GeoDataReader reader(whole.chopped(1), {});
    // The cut byte belongs to b, so a is still found, in either case.
    ASSERT_TRUE(reader.geositeEntries("A"));
    EXPECT_EQ(reader.geositeEntries("a")->at(0).value, "a.test");
    EXPECT_FALSE(reader.geositeEntries("b"));
    EXPECT_FALSE(reader.cidrList("a"));
}

}  // namespace
}  // namespace kivo
