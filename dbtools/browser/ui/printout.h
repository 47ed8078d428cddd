#pragma once

#include <memory>

#include "dbtools/browser/listing.h"
#include "platform/gui/page_printer.h"

namespace quorvane::dbtools {

// A listing on its way to the printer, one entry a step, so that the window stays usable meanwhile.
class Printout {
public:
    virtual ~Printout() = default;

    // False once there is nothing more to print.
    virtual bool Step() = 0;
    virtual int64_t Entries() const = 0;
    // Ends the job, complete or not. False if the printer has failed.
    virtual bool Finish() = 0;
    // Ends the job undelivered.
    virtual void Cancel() = 0;
};

// Prints the header at once.
template <typename Record>
std::unique_ptr<Printout> StartPrintout(std::unique_ptr<QPagedPaintDevice> device, Listing<Record> listing);

}  // namespace quorvane::dbtools
