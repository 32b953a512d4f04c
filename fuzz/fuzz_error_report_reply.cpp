// Fuzz target for the error report's answer: accepted or refused, and the
// text the dialog shows either way.

#include "fuzz_support.h"

#include "screens/support/error_report_dialog_state.h"

using namespace fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // The status: 200 most of the time, else one of a few others.
    static const int kStatuses[] = { 200, 200, 200, 201, 400, 403, 429, 500, 502, 0 };
    const int status = kStatuses[in.byte() % std::size(kStatuses)];
    const QByteArray body = in.rest().toByteArray();
    const ErrorReportDialogState::Reply reply = ErrorReportDialogState::_readReply(status, body);
    check(!reply.accepted || status == 200);
    touch(reply.message);
    return 0;
}
