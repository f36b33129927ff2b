// Which driver is this? Our simulated sensor and our tracer name
// themselves; a driver without the identity function is named by what its
// file says of itself.
#include "Environment.h"
#include "LoadedDriver.h"
#include "RsnrpzTracer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DriverIdentityTest, OurDriversNameThemselvesAndAnyOtherIsNamedByItsFile)
{
    EnvironmentSet(TRACER_ENV_DRIVER, TRACER_SIMULATED_DRIVER);
    struct Case {
        const char *what;
        const char *path;
        DriverKind kind;
        std::string description;
    } const cases[] = {
        {"simulated sensor", TRACER_SIMULATED_DRIVER, DriverKind::Simulated, "simulated sensor (not a real sensor)"},
        {"tracer", TRACER_LIBRARY, DriverKind::Tracer, "tracer, forwarding to " TRACER_SIMULATED_DRIVER},
#if defined(_WIN32)
        {"driver without the function", TRACER_LACKING_DRIVER, DriverKind::Other, "no version resource"},
#else
        {"driver without the function", TRACER_LACKING_DRIVER, DriverKind::Other, "soname librsnrpz_lacking.so"},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DriverIdentity identity = DriverIdentityOfFile(c.path);
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.path, c.path);
        EXPECT_EQ(identity.description, c.description);
    }
    EnvironmentSet(TRACER_ENV_DRIVER, nullptr);
    EXPECT_EQ(DriverIdentityOfFile(TRACER_LIBRARY).description,
              "tracer, forwarding to nothing (" TRACER_ENV_DRIVER " is not set)");
}

TEST(DriverIdentityTest, NoFileAndNoLoadedDriverAreNoDriver)
{
    EXPECT_EQ(DriverIdentityOfFile("no-such-driver.so").kind, DriverKind::None);
    EXPECT_EQ(DriverIdentityLoaded("no-such-driver.so").kind, DriverKind::None);
}

#if defined(_WIN32)
// The maker's driver says who made it through its version resource, as
// our plug-in's DLL does.
TEST(DriverIdentityTest, AVersionResourceGivesCompanyProductAndFileVersion)
{
    std::string texts = DriverIdentityVersionTexts(TRACER_PLUGIN_LIBRARY);
    EXPECT_EQ(texts.rfind("company ", 0), 0u) << texts;
    EXPECT_NE(texts.find(", product PowerMeterNRPZ, file version 1."), std::string::npos) << texts;
}
#endif

} // namespace
