#include "UniObject.h"
