#include "filter.h"

namespace Core {

FilterReturn NullFilter::apply(Common::shared_ptr<Device>) { return FilterReturn(); }

} // namespace Core
