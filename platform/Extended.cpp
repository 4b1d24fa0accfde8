// The codec is header-only so that record writers inline it; this unit checks that the header stands
// on its own.
#include "platform/Extended.h"
