// The pause beside ByteDriver: counts, checks and returns at once.
#include "ByteDriver.h"
#include "Pause.h"

void PlatformPause(unsigned milliseconds)
{
    ByteDriverCountPause(milliseconds);
}
