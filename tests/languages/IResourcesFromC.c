/* The declaration header is plain C: the other side of the library boundary need not be C++.
 * The controlling expression of _Generic is not evaluated, so nothing is linked. */
#include "languages/iResources.h"

_Static_assert(_Generic(&GetWRes, TGetWRes : 1, default : 0), "GetWRes has the type TGetWRes");
_Static_assert(sizeof(TTextId) == 4, "text identifiers are 32-bit");
