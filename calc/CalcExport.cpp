#include "QuelvoCalc.h"

extern "C" int32_t calc(TStreamRef** stream) {
    (void)stream;
    return -1;
}
