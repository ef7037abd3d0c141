// The floor of the score server's benchmarks on the server's own HTTP
// libraries (Boost.Asio and Beast's parser), beside tovmira-server-floor on
// cpp-httplib: the bare transfer, set up as the server sets it up (threads
// that carry the connections, each on an I/O context of its own that the
// listener hands new connections to in turn; keep-alive), with no checks
// and no store. An
// upload's form is read part by part as it arrives, through the server's
// multipart reader, its HSTfile part of the record's size, and answered
// 200; the table page is a file's bytes served as they are.
//
//   tovmira-server-floor-beast --page FILE [--threads N] [--keep-alive N]
//
// Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it does;
// runs until it is killed (SIGTERM).
#include "server/http/MultipartReader.h"
#include "server/http/UploadForm.h"

#include <utility> // before Asio 1.74's awaitable, which needs std::exchange
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using asio::ip::tcp;

namespace {

constexpr std::size_t RECORD_SIZE = 864;
const FormField FIELDS[] = {{"HSTfile", RECORD_SIZE, true}};

std::string reply(const char* status, const char* type, const std::string& body, bool bClose) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + (bClose ? "Connection: close\r\n" : "") +
           "\r\n" + body;
}

asio::awaitable<void> serve(tcp::socket socket, const std::string& page, int keepAlive) {
    beast::flat_buffer buffer;
    beast::error_code error;
    socket.set_option(tcp::no_delay(true), error);
    for (int served = 0; served < keepAlive; ++served) {
        http::request_parser<http::buffer_body> parser;
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        co_await http::async_read_header(socket, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
        if (error)
            break;
        const bool bClose = !parser.get().keep_alive() || served + 1 >= keepAlive;
        std::string answer;
        if (parser.get().target() == "/qzr/highscoreupload.php") {
            UploadForm form(FIELDS);
            MultipartReader reader(std::string(parser.get()[http::field::content_type]), form);
            bool bFed = true;
            char piece[16384];
            while (!parser.is_done()) {
                parser.get().body().data = piece;
                parser.get().body().size = sizeof piece;
                co_await http::async_read(socket, buffer, parser, asio::redirect_error(asio::use_awaitable, error));
                if (error == http::error::need_buffer)
                    error = {};
                if (error)
                    co_return;
                if (bFed)
                    bFed = reader.feed(piece, sizeof piece - parser.get().body().size);
            }
            const bool bOk = form.finish(bFed && reader.finish()) == FormFault::None &&
                             form.value("HSTfile")->size() == RECORD_SIZE;
            answer = bOk ? reply("200 OK", "text/plain", "OK\n", bClose)
                         : reply("400 Bad Request", "text/plain", "no record\n", bClose);
        } else {
            answer = reply("200 OK", "text/html; charset=utf-8", page, bClose);
        }
        co_await asio::async_write(socket, asio::buffer(answer), asio::redirect_error(asio::use_awaitable, error));
        if (error || bClose)
            break;
    }
    socket.shutdown(tcp::socket::shutdown_both, error);
}

// Each connection goes to the next thread's own context: no strand, and no
// lock shared by every thread on each step of a connection. The first
// context is the listener's alone.
asio::awaitable<void> accept(tcp::acceptor& acceptor, std::vector<std::unique_ptr<asio::io_context>>& contexts,
                             const std::string& page, int keepAlive) {
    for (std::size_t next = 0;; ++next) {
        beast::error_code error;
        asio::io_context& target = *contexts[1 + next % (contexts.size() - 1)];
        tcp::socket socket = co_await acceptor.async_accept(target, asio::redirect_error(asio::use_awaitable, error));
        if (error)
            continue;
        asio::co_spawn(target, serve(std::move(socket), page, keepAlive), asio::detached);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string pagePath;
    unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    int keepAlive = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--page") == 0)
            pagePath = argv[i + 1];
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--keep-alive") == 0)
            keepAlive = std::max(1, std::atoi(argv[i + 1]));
    }
    std::ifstream in(pagePath, std::ios::binary);
    if (pagePath.empty() || !in) {
        std::fprintf(stderr, "usage: tovmira-server-floor-beast --page FILE [--threads N] [--keep-alive N]\n");
        return 2;
    }
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    // The server's own count of connection threads, whatever --threads says
    // (that is the count of its handlers' workers, which this has none of).
    threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);

    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (unsigned i = 0; i <= threads; ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    asio::io_context& io = *contexts[0];
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(SOMAXCONN);
    std::printf("PORT %d\n", acceptor.local_endpoint().port());
    std::fflush(stdout);
    asio::co_spawn(io, accept(acceptor, contexts, page, keepAlive), asio::detached);
    std::vector<std::thread> running;
    for (unsigned i = 1; i <= threads; ++i)
        running.emplace_back([&contexts, i] {
            auto work = asio::make_work_guard(*contexts[i]);
            contexts[i]->run();
        });
    io.run();
    for (std::thread& thread : running)
        thread.join();
    return 0;
}
