#include "transfer/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "transfer/Login.h"

namespace quibrant::transfer {
namespace {

TEST(WebAddressTest, ReadsWebAddressesTheSameWayOnEverySystem) {
    struct Case {
        std::string text;
        std::string url;
        std::string host;
        int port;
    };
    for (const Case& c : {
             Case{"https://Descargas.Example/clientes/actual/q.exe",
                  "https://descargas.example/clientes/actual/q.exe", "descargas.example", 443},
             Case{"http://descargas.example", "http://descargas.example/", "descargas.example", 80},
             Case{"https://localhost:8443/a/b?x=1&y=2#parte", "https://localhost:8443/a/b?x=1&y=2",
                  "localhost", 8443},
             Case{"HTTPS://descargas.example/mi archivo.exe",
                  "https://descargas.example/mi%20archivo.exe", "descargas.example", 443},
             Case{"https://descargas.example/a%C3%B1o/año.exe",
                  "https://descargas.example/a%C3%B1o/a%C3%B1o.exe", "descargas.example", 443},
             Case{"https://usuario:clave@descargas.example/q.exe",
                  "https://descargas.example/q.exe", "descargas.example", 443},
             Case{"https://[::1]:8443/q.exe", "https://[::1]:8443/q.exe", "[::1]", 8443},
             // Typed without a scheme, as the file-name box allows: HTTPS.
             Case{"www.descargas.example/q.exe", "https://www.descargas.example/q.exe",
                  "www.descargas.example", 443},
             Case{"localhost:8080/q.exe", "https://localhost:8080/q.exe", "localhost", 8080},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<WebAddress> address = WebAddress::parse(c.text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->url, c.url);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(WebAddressTest, RefusesWhatIsNoWebAddress) {
    for (const char* text :
         {"", "ftp://descargas.example/q.exe", "file:///C:/q.exe", "C:\\Temp\\q.exe", "/tmp/q.exe",
          "\\\\servidor\\q.exe", "mailto:a@b.example", "https://", "https:///q.exe",
          "https://descargas.example:99999/q.exe", "https://descargas.example:x/q.exe",
          "https://descar gas.example/q.exe",
          "https://descargas.example/q.exe\r\nX-Inyectada: 1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WebAddress::parse(text).has_value());
    }
}

TEST(WebAddressTest, ResolvesRedirectLocationsAgainstTheAddressAsked) {
    const WebAddress base =
        *WebAddress::parse("https://descargas.example:8443/clientes/actual/q.exe?v=1");
    struct Case {
        std::string location;
        std::optional<std::string> url;
    };
    for (const Case& c : {
             Case{"/otra/r.exe", "https://descargas.example:8443/otra/r.exe"},
             Case{"r.exe", "https://descargas.example:8443/clientes/actual/r.exe"},
             Case{"../2011/./r.exe", "https://descargas.example:8443/clientes/2011/r.exe"},
             Case{"?v=2", "https://descargas.example:8443/clientes/actual/q.exe?v=2"},
             Case{"//espejo.example/r.exe", "https://espejo.example/r.exe"},
             Case{" https://espejo.example/r.exe ", "https://espejo.example/r.exe"},
             Case{"http://espejo.example/r.exe", "http://espejo.example/r.exe"},
             Case{"ftp://espejo.example/r.exe", std::nullopt},
             Case{"", std::nullopt},
         }) {
        SCOPED_TRACE(c.location);
        const std::optional<WebAddress> next = base.resolve(c.location);
        ASSERT_EQ(next.has_value(), c.url.has_value());
        if (next) {
            EXPECT_EQ(next->url, *c.url);
        }
    }
}

TEST(WebAddressTest, ComparesOriginsBySchemeHostAndPort) {
    const WebAddress main = *WebAddress::parse("https://descargas.example/");
    EXPECT_TRUE(
        main.sameOrigin(*WebAddress::parse("https://DESCARGAS.example:443/clientes/q.exe")));
    EXPECT_FALSE(main.sameOrigin(*WebAddress::parse("http://descargas.example/q.exe")));
    EXPECT_FALSE(main.sameOrigin(*WebAddress::parse("https://descargas.example:8443/q.exe")));
    EXPECT_FALSE(main.sameOrigin(*WebAddress::parse("https://descargas.example.otro/q.exe")));
}

TEST(LoginTest, EncodesBasicCredentialsAndFindsTheBasicChallenge) {
    EXPECT_EQ(basicAuthorization("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(basicAuthorization("a", ""), "Basic YTo=");
    EXPECT_EQ(basicAuthorization("ab", ""), "Basic YWI6");
    EXPECT_EQ(basicAuthorization("ñ", "é"), "Basic w7E6w6k=");

    EXPECT_TRUE(offersBasic("Basic realm=\"descargas\""));
    EXPECT_TRUE(offersBasic("Negotiate, BASIC realm=x"));
    EXPECT_FALSE(offersBasic("Digest realm=\"basic\", nonce=\"1\""));
    EXPECT_FALSE(offersBasic("Basicx realm=x"));
    EXPECT_FALSE(offersBasic(""));
}

}  // namespace
}  // namespace quibrant::transfer
