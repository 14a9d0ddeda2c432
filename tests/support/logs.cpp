// Logs built in code from field values.
#include "logs.hpp"

#include "text.hpp"

namespace testing_support {

using namespace logfile;

// Builds logs in memory from header and record blocks, so a test can state just the values it
// cares about. A Qso sets the call, band, flags and time of a record, and the other fields filled
// in get the same values each time; log_v8 and log_v7 join header and records through log_bytes.
LogHeaderV8 make_header_v8(std::string_view station_call)
{
    // The braces zero the block, so bytes that nothing below writes stay 0.
    LogHeaderV8 h{};
    put_text(h, header_v8::text0, "TEST LOG");
    put_text(h, header_v8::version_text, "ZQ 8.10");
    put_text(h, header_v8::station_call, station_call);
    put_text(h, header_v8::text742, "last text of the header");
    h[header_v8::contest.offset] = 2;
    h[1023] = 0xEE;
    return h;
}

QsoRecordV8 make_record_v8(const Qso& qso)
{
    QsoRecordV8 r{};
    put_text(r, record_v8::call, qso.call);
    put_text(r, record_v8::text16, "5NN");
    r[record_v8::band.offset] = qso.band;
    r[record_v8::mode.offset] = 1;
    r[record_v8::flags.offset] = qso.flags;
    store_i32le(r, record_v8::time, qso.time);
    r[record_v8::pad49.offset] = 0x49;
    return r;
}

std::vector<QsoRecordV8> make_records_v8(const std::vector<Qso>& qsos)
{
    std::vector<QsoRecordV8> out;
    for (const Qso& q : qsos)
        out.push_back(make_record_v8(q));
    return out;
}

std::string bytes_of(Bytes block)
{
    // The length is passed along, so zero bytes inside the block do not end the string.
    return {reinterpret_cast<const char*>(block.data()), block.size()};
}

namespace {

template <class Header, class Record>
std::string log_bytes(const Header& header, const std::vector<Record>& records)
{
    // The blocks follow each other with nothing between them; with no records the result is the
    // header alone.
    std::string out = bytes_of(header);
    for (const Record& r : records)
        out += bytes_of(r);
    return out;
}

} // namespace

std::string log_v8(const LogHeaderV8& header, const std::vector<QsoRecordV8>& records)
{
    return log_bytes(header, records);
}

std::string log_v7(const LogHeaderV7& header, const std::vector<QsoRecordV7>& records)
{
    return log_bytes(header, records);
}

} // namespace testing_support
