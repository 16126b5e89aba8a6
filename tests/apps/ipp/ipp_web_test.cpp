// The PAPPL web interface of the printer application: the status page, the printing defaults with the card
// options, the supplies with the ribbon, and the page that adds a printer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include "ipp_servers.h"

namespace ipptest {
namespace {

// Whether the answer so far holds its headers and all of the body they announce with a Content-Length.
bool AnswerComplete(const std::string& answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  const std::size_t length = answer.find("\r\nContent-Length: ");
  if (end == std::string::npos || length == std::string::npos || length > end) return false;
  return answer.size() >= end + 4 + std::stoul(answer.substr(length + 18));
}

// GET over HTTP/1.0 on the loopback port: the whole answer, headers and page. An answer of a known length
// ends there: the server keeps the connection open after a file for a while.
std::string HttpGet(int port, const std::string& path) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost:" + std::to_string(port) + "\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; !AnswerComplete(answer) && (n = read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return answer;
}

struct Page {
  const char* path;
  const char* shows;
};

class IppWeb : public ::testing::TestWithParam<Page> {};

TEST_P(IppWeb, PageShows) {
  TempDir dir;
  IppServer server(dir.path());
  ASSERT_TRUE(server.ok());
  std::string output;
  ASSERT_TRUE(server.AddPrinter("card", "sim:", &output)) << output;
  const std::string page = HttpGet(server.port(), GetParam().path);
  EXPECT_EQ(page.substr(0, 15), "HTTP/1.0 200 OK") << page.substr(0, 200);
  EXPECT_NE(page.find(GetParam().shows), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(Pages, IppWeb,
                         ::testing::Values(Page{"/", "Quilo Tessel Card Printer"},
                                           Page{"/card/printing", "card-ribbon"},
                                           Page{"/card/supplies", "ribbon, 200 prints left"},
                                           Page{"/addprinter", "Quilo Tessel Card Printer"}),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.path)) name += std::isalnum(c) ? c : '_';
                           return name == "_" ? std::string("Status") : name;
                         });

// Every page links the style sheet: it is served from here, and fetches nothing (no web font) from another host.
TEST(IppWebStyle, StyleSheetIsServedWholeAndAsksNoOtherHost) {
  TempDir dir;
  IppServer server(dir.path());
  ASSERT_TRUE(server.ok());
  const std::string css = HttpGet(server.port(), "/style.css");
  ASSERT_EQ(css.substr(0, 15), "HTTP/1.0 200 OK") << css.substr(0, 200);
  EXPECT_NE(css.find("Content-Type: text/css"), std::string::npos) << css.substr(0, 400);
  EXPECT_EQ(css.find("@import"), std::string::npos);
  EXPECT_EQ(css.find("fonts.g"), std::string::npos);
  // No url() but data: ones.
  for (std::size_t at = css.find("url("); at != std::string::npos; at = css.find("url(", at + 4)) {
    const std::size_t start = css.find_first_not_of("'\" ", at + 4);
    EXPECT_EQ(css.compare(start, 5, "data:"), 0) << css.substr(at, 80);
  }
  EXPECT_NE(css.find("font-family: 'Open Sans', system-ui,"), std::string::npos);
  EXPECT_NE(css.find("@media (prefers-color-scheme: dark)"), std::string::npos);  // the whole sheet, to its end
}

}  // namespace
}  // namespace ipptest
