// The dates of a certificate as the Windows build's TLS reads them: Qt's reader of them is patched (see
// cmake/qt-patches) to read their digits directly.

#include <QSslCertificate>

#include <gtest/gtest.h>

namespace kivo {
namespace {

// Valid from 1950-01-01 00:00:00 to 2049-12-31 23:59:59, both as two-digit years.
constexpr char kTwoDigitYears[] = R"(-----BEGIN CERTIFICATE-----
MIIBCDCBr6ADAgECAgEBMAoGCCqGSM49BAMCMA4xDDAKBgNVBAMMA3V0YzAeFw01
MDAxMDEwMDAwMDBaFw00OTEyMzEyMzU5NTlaMA4xDDAKBgNVBAMMA3V0YzBZMBMG
ByqGSM49AgEGCCqGSM49AwEHA0IABIJtD8916DHNCb3x24XQWSSd7rHmWRKI0Ffa
9tjH3S6eAi0RHPJe/a1YMEWjtNQVNAogxGEfXaFT71kv21DVbWQwCgYIKoZIzj0E
AwIDSAAwRQIhAOF7wVNdkmZq+DWVd3k+lKHS/JNUTcVL4vCxIS8SBi+oAiAyCKK2
k74MbPjpWigL12XaiJNGBJ+eFKBiqCDRgcRluQ==
-----END CERTIFICATE-----)";

// Valid from 2001-02-28 08:09:10, a two-digit year, to 2050-06-30 12:30:45, a four-digit one.
constexpr char kFourDigitYear[] = R"(-----BEGIN CERTIFICATE-----
MIIBGzCBwaADAgECAgEBMAoGCCqGSM49BAMCMBYxFDASBgNVBAMMC2dlbmVyYWxp
emVkMCAXDTAxMDIyODA4MDkxMFoYDzIwNTAwNjMwMTIzMDQ1WjAWMRQwEgYDVQQD
DAtnZW5lcmFsaXplZDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABIJtD8916DHN
Cb3x24XQWSSd7rHmWRKI0Ffa9tjH3S6eAi0RHPJe/a1YMEWjtNQVNAogxGEfXaFT
71kv21DVbWQwCgYIKoZIzj0EAwIDSQAwRgIhAKxPhhXO4EKaw0UuUKnDJEpQxJiA
YRaI68H2gKlYgxq3AiEA4bx48BkYNIWyq8ksmN4ENhbgAdCmuSe1q3yerAi0hdQ=
-----END CERTIFICATE-----)";

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return {QDate(year, month, day), QTime(hour, minute, second), Qt::UTC};
}

TEST(CertificateDatesTest, AreReadInBothFormsAndInUtc)
{
    const QSslCertificate twoDigits(kTwoDigitYears);
    EXPECT_EQ(twoDigits.effectiveDate(), utc(1950, 1, 1, 0, 0, 0));
    EXPECT_EQ(twoDigits.expiryDate(), utc(2049, 12, 31, 23, 59, 59));
    EXPECT_EQ(twoDigits.expiryDate().timeSpec(), Qt::UTC);

    const QSslCertificate fourDigits(kFourDigitYear);
    EXPECT_EQ(fourDigits.effectiveDate(), utc(2001, 2, 28, 8, 9, 10));
    EXPECT_EQ(fourDigits.expiryDate(), utc(2050, 6, 30, 12, 30, 45));
}

TEST(CertificateDatesTest, ACertificateWithAnImpossibleDateIsNone)
{
    const QByteArray der = QSslCertificate(kFourDigitYear).toDer();
    const std::pair<const char*, const char*> dates[] = {
        {"20500630123045Z", "20501330123045Z"},  // the thirteenth month
        {"20500630123045Z", "20500631123045Z"},  // the 31st of June
        {"20500630123045Z", "20500630243045Z"},  // hour 24
        {"20500630123045Z", "2050063012304+Z"},  // a sign among the digits
        {"20500630123045Z", "20500630123045+"},  // not in UTC
        {"010228080910Z", "010228080960Z"},      // second 60
    };
    for (const auto& [date, wrong] : dates) {
        QByteArray broken = der;
        ASSERT_TRUE(broken.contains(date)) << date;
        broken.replace(date, wrong);
        EXPECT_TRUE(QSslCertificate(broken, QSsl::Der).isNull()) << wrong;
    }
}

}  // namespace
}  // namespace kivo
