/*
 * Runs the linked tests under a QCoreApplication, once GoogleTest has taken its flags.
 */
#include "tests/sanitizer_defaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
