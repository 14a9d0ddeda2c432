// A QSO as readers see it: dates and times of the log's clock, band,
// mode and station.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "log_v8.hpp"
#include "logs.hpp"
#include "qso_values.hpp"

namespace {

using namespace logfile;
using testing_support::make_record_v8;

TEST(LogdumpValues, DatesAndTimesOfTheLogsClock)
{
    struct Case {
        std::int32_t time;
        std::string date, clock; // empty: no date and no time
    };
    // The clock is time - 25200 seconds, cut into days by rounding down: 1 gives -25199, which is
    // 61201 seconds into the day before 1970, or 17:00:01. A time of 0 means no time, so 17:00:00
    // on that day cannot be shown. INT32_MIN less 25200 would overflow 32 bits.
    const Case cases[] = {
        {0, "", ""},
        {25200, "1970-01-01", "00:00:00"},
        {25199, "1969-12-31", "23:59:59"},
        {1, "1969-12-31", "17:00:01"},
        {1709276399, "2024-02-29", "23:59:59"},
        {1677654000, "2023-03-01", "00:00:00"},
        {951807601, "2000-02-29", "00:00:01"},
        {-2077678800, "1904-02-29", "12:00:00"},
        {-283971601, "1960-12-31", "23:59:59"},
        {INT32_MIN, "1901-12-13", "13:45:52"},
        {INT32_MAX, "2038-01-18", "20:14:07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const QsoValues v = qso_values(1, make_record_v8({"K1ABC", 4, 0, c.time}));
        ASSERT_EQ(v.when.has_value(), !c.date.empty());
        if (v.when) {
            std::string date, clock;
            append_date(date, *v.when);
            append_time(clock, *v.when);
            EXPECT_EQ(date, c.date);
            EXPECT_EQ(clock, c.clock);
        }
    }
}

// The reader that works out a day's date once reads as clock_reading does,
// over days, years and the times before 1970, forwards and back.
TEST(LogdumpValues, AClockReaderReadsAsTheClock)
{
    // One reader serves all the loops, so a date remembered from the end of one start or step must
    // not leak into the first reading of the next.
    ClockReader reader;
    for (const std::int32_t start : {0, 1709276399 - 3 * 86400, -2077678800, INT32_MAX - 200000}) {
        for (std::int64_t step : {1, 997, 86399, -3601}) {
            for (std::int64_t i = 0; i < 300; ++i) {
                // 64 bits wide, as the last start runs past INT32_MAX: with step 997, i = 201 adds
                // 200397 to a start 200000 below it, and that time is skipped.
                const std::int64_t t = start + i * step;
                if (t < INT32_MIN || t > INT32_MAX)
                    continue;
                const ClockReading a = reader.reading(static_cast<std::int32_t>(t));
                const ClockReading b = clock_reading(static_cast<std::int32_t>(t));
                ASSERT_TRUE(a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
                            a.minute == b.minute && a.second == b.second)
                    << t;
            }
        }
    }
}

TEST(LogdumpValues, BandsModesAndStations)
{
    struct Case {
        std::uint8_t band, mode, flags;
        std::string band_text, mode_text, station;
    };
    // Bit 0x08 of the flags alone decides the station: 0xF7 has every other bit set and still
    // reads run. Band and mode numbers without a name come out as digits, such as 7 and 255.
    const Case cases[] = {
        {1, 1, 0x00, "160", "CW", "run"},   {6, 2, 0x08, "10", "SSB", "other"}, {0, 3, 0xF7, "0", "RTTY", "run"},
        {7, 0, 0xFF, "7", "0", "other"},    {255, 4, 0x08, "255", "4", "other"}, {4, 255, 0x00, "20", "255", "run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band_text + " " + c.mode_text);
        logfile::QsoRecordV8 r = make_record_v8({"K1ABC", c.band, c.flags, 0});
        // The mode is not among the values given to make_record_v8 here, so it is stored
        // afterwards.
        logfile::store_u8(r, logfile::record_v8::mode, c.mode);
        const QsoValues v = qso_values(7, r);
        std::string band, mode;
        logfile::append_band(band, v.band);
        append_mode(mode, v.mode);
        EXPECT_EQ(band, c.band_text);
        EXPECT_EQ(mode, c.mode_text);
        EXPECT_EQ(station_text(v.other_station), c.station);
        EXPECT_EQ(v.qso, 7u);
        EXPECT_EQ(v.call, "K1ABC");
    }
}

} // namespace
