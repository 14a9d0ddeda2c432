// logscore --html: the contest's page — the sheet, the picture, a table of
// each kind with the rows the log gives, the findings as bandrule prints
// them, every text of the log escaped — written as the programs write a
// new file, and looked at in a real browser where there is one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "country_fixture.hpp"
#include "fs.hpp"
#include "logs.hpp"
#include "process.hpp"
#include "programs.hpp"
#include "text.hpp"

namespace {

using namespace testing_support;
using namespace logfile;

constexpr std::int32_t noon = 1732320000 + 25200 + 12 * 3600; // 2024-11-23 12:00:00
constexpr std::uint8_t other = 0x08;

struct Made {
    std::string call;
    std::uint8_t band;
    std::uint8_t flags;
    std::int32_t time;
};

// A CQ World Wide CW log of K9ZQ, both stations.
std::string page_log(const std::vector<Made>& qsos)
{
    LogHeaderV8 h = make_header_v8("K9ZQ");
    h[header_v8::contest.offset] = 0;
    h[header_v8::category.offset] = 3;
    std::vector<QsoRecordV8> records;
    for (const Made& m : qsos) {
        QsoRecordV8 r = make_record_v8({m.call, m.band, m.flags, m.time});
        r[record_v8::mode.offset] = 1;
        put_text(r, record_v8::text16, "599 05");
        records.push_back(r);
    }
    return log_v8(h, records);
}

const std::vector<Made> fixture = {
    {"W1AW", 4, 0, noon + 60},           {"DL1ABC", 3, 0, noon + 120}, // too soon
    {"A<&>", 3, 0, noon + 180},          {"W1AW", 4, 0, noon + 240}, // too soon, and a dupe
    {"VE3XX", 5, other, noon + 300},     {"JA1ABC", 6, other, noon + 360}, // too soon
    {"VE3XX", 5, other, noon + 90 * 60},
};

std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// The rows of the body of the table of that id.
std::size_t rows_of(const std::string& page, const std::string& id)
{
    const std::size_t table = page.find("<table id=\"" + id + "\"");
    if (table == std::string::npos)
        return 0;
    const std::size_t body = page.find("<tbody>", table), end = page.find("</tbody>", table);
    return count_of(page.substr(body, end - body), "<tr>");
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The folder of the fixture, with the country file and a check list.
void lay_out(const TempDir& dir, const std::vector<Made>& qsos)
{
    write_file(dir / "LOG.BIN", page_log(qsos));
    write_file(dir / "cty.dat", small_country_file);
    write_file(dir / "known.scp", "W1AW\nDL1ABC\nVE3XX\n");
}

RunResult logscore(const TempDir& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--cty=cty.dat", "--check-list=known.scp"});
    args.push_back("log");
    return run_program(program_path("logscore"), args, {.cwd = dir.path()});
}

// The lines bandrule prints for the same log and rules.
std::vector<std::string> bandrule_findings(const std::vector<Made>& qsos, const std::vector<std::string>& rules)
{
    TempDir dir;
    write_file(dir / "LOG.BIN", page_log(qsos));
    std::vector<std::string> args = rules;
    args.push_back("log");
    run_program(program_path("bandrule"), args, {.cwd = dir.path()});
    const std::string report = read_file(dir / "LOG.TMR");
    std::vector<std::string> lines;
    for (std::size_t at = report.find("VIOLATION"); at != std::string::npos; at = report.find("VIOLATION", at + 1))
        lines.push_back(report.substr(at, report.find('\r', at) - at));
    return lines;
}

TEST(LogscorePage, EveryTableWithTheRowsTheLogGives)
{
    TempDir dir;
    lay_out(dir, fixture);
    const RunResult without = logscore(dir, {});
    const RunResult r = logscore(dir, {"--html=page.html", "--per-hour=1", "--minutes"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, without.out); // the sheet, as ever
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"LOG.BIN", "cty.dat", "known.scp", "page.html"}));
    const std::string page = read_file(dir / "page.html");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_NE(page.find("<title>K9ZQ \xC2\xB7 CQ-WW-CW</title>"), std::string::npos);
    EXPECT_NE(page.find("country file of 2025-01-01"), std::string::npos);
    EXPECT_NE(page.find("<svg "), std::string::npos);
    EXPECT_EQ(page.find("<?xml"), std::string::npos); // the picture stands in the page
    EXPECT_EQ(page.find("http://", page.find("<body>")), page.find("http://www.w3.org/2000/svg")); // nothing fetched

    EXPECT_EQ(rows_of(page, "hours"), 2u); // 12:00 and 13:00
    EXPECT_EQ(rows_of(page, "dupes"), 2u); // W1AW on 20 m, VE3XX on 15 m
    EXPECT_EQ(rows_of(page, "calls"), 2u); // A<&> of no country, JA1ABC not in the list
    const std::vector<std::string> lines = bandrule_findings(fixture, {"--per-hour=1", "--minutes"});
    ASSERT_EQ(lines.size(), 4u); // three too soon, and one crowded hour of the run station
    EXPECT_EQ(rows_of(page, "findings"), lines.size());
    for (const std::string& line : lines)
        EXPECT_NE(page.find("<td class=\"text\">" + escaped(line) + "</td>"), std::string::npos) << line;

    // The log's texts are data, in the tables and in the picture alike.
    EXPECT_EQ(page.find("A<&>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"text\">A&lt;&amp;&gt;</td>"), std::string::npos);

    const RunResult xml = run_program("/bin/sh", {"-c", "xmllint --noout page.html"}, {.cwd = dir.path()});
    if (xml.status == 127)
        ADD_FAILURE() << "xmllint is not installed (Debian: libxml2-utils)";
    EXPECT_EQ(xml.status, 0) << xml.err;
}

// The dupes and the calls to check are listed a thousand at most, with
// how many more there are.
TEST(LogscorePage, AThousandRowsOfEach)
{
    std::vector<Made> qsos;
    for (int i = 0; i < 1003; ++i) // 1,002 dupes
        qsos.push_back({"W1AW", 4, 0, noon + i});
    for (int i = 0; i < 1005; ++i) // 1,005 calls that the list does not hold
        qsos.push_back({"W" + std::to_string(i) + "ZZ", 4, 0, noon + 2000 + i});
    TempDir dir;
    lay_out(dir, qsos);
    const RunResult r = logscore(dir, {"--html=page.html"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = read_file(dir / "page.html");
    EXPECT_EQ(rows_of(page, "dupes"), 1000u);
    EXPECT_NE(page.find("<p>1002 dupes"), std::string::npos);
    EXPECT_NE(page.find("and 2 more, not listed here"), std::string::npos);
    EXPECT_EQ(rows_of(page, "calls"), 1000u);
    EXPECT_NE(page.find("<p>1005 calls"), std::string::npos);
    EXPECT_NE(page.find("and 5 more, not listed here"), std::string::npos);
}

// Where the page goes: standard output alone, a device written into, a
// file replaced when complete; never the log, never beside the sheet.
TEST(LogscorePage, WhereThePageGoes)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out_begins; // or, where the status is not 0, the whole error
        std::vector<std::string> files;
    };
    const std::vector<std::string> laid_out = {"LOG.BIN", "cty.dat", "known.scp", "page.html"};
    const Case cases[] = {
        {"standard output: the page alone", {"--html=-"}, 0, "<!DOCTYPE html>\n", laid_out},
        {"a device, written into", {"--html=/dev/null"}, 0, "K9ZQ  CQ-WW-CW", laid_out},
        {"a page there is replaced", {"--html=page.html"}, 0, "K9ZQ  CQ-WW-CW", laid_out},
        {"the log", {"--html=LOG.BIN"}, 1, "logscore: LOG.BIN: Is the log itself\n", laid_out},
        {"the page where the sheet goes", {"--html=-", "--format=json"}, 2,
         "logscore: --html=- writes the page where the sheet would go: name a file for it, or leave out --format and "
         "--list\nTry 'logscore --help' for more information.\n",
         laid_out},
        {"no name", {"--html="}, 2,
         "logscore: --html needs a file's name, or - for standard output\nTry 'logscore --help' for more "
         "information.\n",
         laid_out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        lay_out(dir, fixture);
        write_file(dir / "page.html", "the earlier page");
        const RunResult r = logscore(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 0) {
            EXPECT_TRUE(r.out.starts_with(c.out_begins)) << r.out.substr(0, 80);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err, c.out_begins);
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(list_dir(dir.path()), c.files);
        EXPECT_EQ(read_file(dir / "LOG.BIN"), page_log(fixture));
        const bool replaced = c.args[0] == "--html=page.html";
        EXPECT_EQ(read_file(dir / "page.html") == "the earlier page", !replaced);
    }
}

// The page as a browser makes it: headless Chromium draws it (a PNG), and
// the document it built, script run, holds each table's rows.
TEST(LogscorePage, InABrowser)
{
    const RunResult found = run_program("/bin/sh", {"-c", "command -v chromium"}, {});
    if (found.status != 0)
        GTEST_SKIP() << "chromium is not installed (Debian: chromium): the page is not looked at in a browser";
    TempDir dir;
    lay_out(dir, fixture);
    ASSERT_EQ(logscore(dir, {"--html=page.html", "--per-hour=1"}).status, 0);
    const std::string page = read_file(dir / "page.html");
    std::vector<std::string> flags = {"60", "chromium", "--headless", "--disable-gpu", "--disable-quic",
                                      "--no-first-run", "--disable-background-networking",
                                      "--disable-component-update", "--disable-sync",
                                      "--user-data-dir=" + (dir / "profile"), "--window-size=1400,1600"};
    if (::geteuid() == 0)
        flags.push_back("--no-sandbox"); // the sandbox cannot start as root
    const std::string url = "file://" + (dir / "page.html");
    std::vector<std::string> dump = flags, shot = flags;
    dump.insert(dump.end(), {"--dump-dom", url});
    shot.insert(shot.end(), {"--screenshot=" + (dir / "page.png"), url});
    const RunResult dom = run_program("/usr/bin/timeout", dump, {.cwd = dir.path()});
    ASSERT_EQ(dom.status, 0) << dom.err;
    for (const char* id : {"hours", "findings", "dupes", "calls"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rows_of(dom.out, id), rows_of(page, id));
        EXPECT_GT(rows_of(dom.out, id), 0u);
    }
    EXPECT_NE(dom.out.find("<svg "), std::string::npos);
    const RunResult png = run_program("/usr/bin/timeout", shot, {.cwd = dir.path()});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_TRUE(read_file(dir / "page.png").starts_with("\x89PNG"));
}

} // namespace
