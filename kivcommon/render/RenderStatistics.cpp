/*
 * Hands out references into the current context's record, so counts and options written through
 * them stay for later calls there.
 */
#include "kivcommon/render/RenderStatistics.h"

#include "kivcommon/render/gl/PerContext.h"

namespace Lumora {
namespace render {
namespace {

struct Record {
    RenderStatistics statistics;
    RenderOptions options;
};

PerContext<Record>& records() {
    // Built on the first call.
    static PerContext<Record> byContext;
    return byContext;
}

}  // namespace

RenderStatistics& currentStatistics() { return records().current().statistics; }

RenderOptions& currentOptions() { return records().current().options; }

}  // namespace render
}  // namespace Lumora
