// The cores this process may run on.
#ifndef QH_SUPPORT_USABLE_CORES_H_
#define QH_SUPPORT_USABLE_CORES_H_

#include <cstddef>

namespace qh {

// The cores the process's threads may be scheduled on (its affinity mask,
// which taskset or a container narrows), at least 1; where the system
// does not tell, the cores the machine has.
size_t UsableCores();

}  // namespace qh

#endif  // QH_SUPPORT_USABLE_CORES_H_
