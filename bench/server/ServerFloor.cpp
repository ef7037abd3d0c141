// The floor of the score server's benchmarks: the same HTTP library on the
// same machine, set up as the server sets it up, doing only the transfer.
// An upload is read as the server reads it (the multipart form part by
// part, its HSTfile part of the record's size) and answered 200 with no
// checks and no store; the table page is a file's
// bytes served as they are. What is left between the server and this is
// the server's own work.
//
//   tovmira-server-floor --page FILE [--threads N] [--keep-alive N]
//
// --threads and --keep-alive (requests a connection may carry) are given
// the server's values, so that both do the same transfer.
//
// Listens on a free port of 127.0.0.1 and prints "PORT <n>" once it does;
// runs until it is killed (SIGTERM).
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr std::size_t RECORD_SIZE = 864;

} // namespace

int main(int argc, char** argv) {
    std::string pagePath;
    unsigned threads = std::max(8u, std::thread::hardware_concurrency());
    std::size_t keepAlive = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--page") == 0)
            pagePath = argv[i + 1];
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i + 1])));
        else if (std::strcmp(argv[i], "--keep-alive") == 0)
            keepAlive = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    std::ifstream in(pagePath, std::ios::binary);
    if (pagePath.empty() || !in) {
        std::fprintf(stderr, "usage: tovmira-server-floor --page FILE [--threads N] [--keep-alive N]\n");
        return 2;
    }
    const std::string page((std::istreambuf_iterator<char>(in)), {});

    httplib::Server server;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_tcp_nodelay(true);
    // As the server does: the library's backlog of 5 widened after binding.
    int listening = -1;
    server.set_socket_options([&listening](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = socket;
    });
    server.set_keep_alive_max_count(keepAlive);
    // The form read as the server reads it: part by part through the
    // library's multipart reader, as it arrives.
    server.Post("/qzr/highscoreupload.php", [](const httplib::Request& request, httplib::Response& response,
                                               const httplib::ContentReader& reader) {
        std::string part;
        std::string record;
        const bool bRead =
            request.is_multipart_form_data() &&
            reader([&](const httplib::MultipartFormData& header) { part = header.name; return part == "HSTfile"; },
                   [&](const char* data, std::size_t length) {
                       record.append(data, length);
                       return record.size() <= RECORD_SIZE;
                   });
        if (!bRead || record.size() != RECORD_SIZE) {
            response.status = 400;
            response.set_content("no record\n", "text/plain");
            return;
        }
        response.set_content("OK\n", "text/plain");
    });
    server.Get("/qzr/highscoretable.php", [&page](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html; charset=utf-8");
    });

    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "tovmira-server-floor: cannot listen on 127.0.0.1\n");
        return 1;
    }
    if (listening >= 0)
        ::listen(listening, SOMAXCONN);
    std::printf("PORT %d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
