#pragma once
// Hands a running figure (a load's progress, 0 to 1) to whoever shows it.
#include <functional>

namespace VexoTools::Common {

struct DataProvider {
    std::function<float()> GetData;
};

}  // namespace VexoTools::Common
