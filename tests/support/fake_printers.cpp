/*
 * Records each print as a job holding the printer, copies, page count and report text, or fails
 * with a message while fail is set.
 */
#include "tests/support/fake_printers.h"

using namespace Qt::StringLiterals;

namespace vt::test {

bool FakePrinters::print(const vt::report::PreparedReport& report, const QString& printer, int copies,
                         QString* error) {
    if (fail) {
        if (error)
            *error = u"La impresora no responde."_s;
        return false;
    }
    jobs.append({printer, copies, int(report.pages.size()), report.toText()});
    return true;
}

} // namespace vt::test
