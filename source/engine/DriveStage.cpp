#include "engine/Doubler.h"

// Placeholder body: the drive passes the bus unchanged.
namespace virelune
{

float Doubler::driveProcess (DriveState&, float x, float, DriveType) noexcept { return x; }

} // namespace virelune
