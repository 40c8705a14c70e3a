// SPDX-License-Identifier: MIT
// quellbrook-delay-link: a link to an X server that holds everything for a
// fixed time each way, as a display reached over ssh -X does.
//   quellbrook-delay-link SERVER_PORT DELAY_MS
// Listens on the loopback interface only, on the first free X display port
// from 6100 up, and prints that display's number once it listens. Each
// connection to it is carried to 127.0.0.1:SERVER_PORT, every chunk in either
// direction held DELAY_MS before it is passed on, in order. Runs until killed.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kFirstDisplay = 100;
const int kLastDisplay = 999;

long long NowMs()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// What one side read, to be written to the other once due; an empty chunk
// carries the end of the stream.
struct Chunk {
	long long due;
	std::string bytes;
};

// One direction of a connection.
struct Direction {
	int from;
	int to;
	bool reading = true;   // from has not ended
	bool done = false;     // the end has been passed on
	std::deque<Chunk> held;
	size_t written = 0;    // of the first chunk
};

struct Connection {
	int client;
	int server;
	Direction up;    // client to server
	Direction down;  // server to client
};

void NoDelay(int fd)
{
	int one = 1;
	setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int Listen(int* display)
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	for (int number = kFirstDisplay; number <= kLastDisplay; number++) {
		sockaddr_in address;
		memset(&address, 0, sizeof(address));
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		address.sin_port = htons((uint16_t)(6000 + number));
		if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
			&& listen(fd, 16) == 0) {
			*display = number;
			return fd;
		}
	}
	close(fd);
	return -1;
}

int ConnectToServer(int port)
{
	int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return -1;
	sockaddr_in address;
	memset(&address, 0, sizeof(address));
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = htons((uint16_t)port);
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}

void ReadSide(Direction& direction, int delay)
{
	char buffer[65536];
	ssize_t got = read(direction.from, buffer, sizeof(buffer));
	if (got < 0 && (errno == EAGAIN || errno == EINTR))
		return;
	if (got <= 0) {
		direction.reading = false;
		direction.held.push_back(Chunk{NowMs() + delay, std::string()});
		return;
	}
	direction.held.push_back(Chunk{NowMs() + delay, std::string(buffer, (size_t)got)});
}

// Passes on what is due; false once the other side cannot take it any more.
bool WriteSide(Direction& direction)
{
	long long now = NowMs();
	while (!direction.held.empty() && direction.held.front().due <= now) {
		Chunk& chunk = direction.held.front();
		if (chunk.bytes.empty()) {
			shutdown(direction.to, SHUT_WR);
			direction.done = true;
			direction.held.clear();
			return true;
		}
		ssize_t put = write(direction.to, chunk.bytes.data() + direction.written,
			chunk.bytes.size() - direction.written);
		if (put < 0)
			return errno == EAGAIN || errno == EINTR;
		direction.written += (size_t)put;
		if (direction.written < chunk.bytes.size())
			return true;
		direction.written = 0;
		direction.held.pop_front();
	}
	return true;
}

bool Blocked(const Direction& direction)
{
	return !direction.held.empty() && direction.held.front().due <= NowMs();
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: quellbrook-delay-link SERVER_PORT DELAY_MS\n");
		return 2;
	}
	const int serverPort = atoi(argv[1]);
	const int delay = atoi(argv[2]);
	signal(SIGPIPE, SIG_IGN);
	int display = 0;
	int listener = Listen(&display);
	if (listener < 0) {
		fprintf(stderr, "quellbrook-delay-link: no free display port\n");
		return 1;
	}
	printf("%d\n", display);
	fflush(stdout);

	std::vector<std::unique_ptr<Connection>> connections;
	for (;;) {
		std::vector<pollfd> watched;
		watched.push_back(pollfd{listener, POLLIN, 0});
		long long next = -1;
		for (auto& connection : connections) {
			for (Direction* direction : {&connection->up, &connection->down}) {
				if (direction->reading)
					watched.push_back(pollfd{direction->from, POLLIN, 0});
				if (Blocked(*direction))
					watched.push_back(pollfd{direction->to, POLLOUT, 0});
				else if (!direction->held.empty()
					&& (next < 0 || direction->held.front().due < next))
					next = direction->held.front().due;
			}
		}
		int timeout = next < 0 ? -1 : (int)std::max(0LL, next - NowMs());
		if (poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
			return 1;

		if (watched[0].revents & POLLIN) {
			int client = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
			if (client >= 0) {
				int server = ConnectToServer(serverPort);
				if (server < 0) {
					close(client);
				} else {
					NoDelay(client);
					NoDelay(server);
					std::unique_ptr<Connection> connection(new Connection{client, server, {}, {}});
					connection->up.from = connection->down.to = client;
					connection->up.to = connection->down.from = server;
					connections.push_back(std::move(connection));
				}
			}
		}
		for (size_t i = 1; i < watched.size(); i++) {
			if (watched[i].revents == 0)
				continue;
			for (auto& connection : connections) {
				for (Direction* direction : {&connection->up, &connection->down}) {
					if (direction->from == watched[i].fd && direction->reading
						&& (watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
						ReadSide(*direction, delay);
				}
			}
		}
		for (size_t i = 0; i < connections.size();) {
			Connection& connection = *connections[i];
			bool open = WriteSide(connection.up) && WriteSide(connection.down);
			if (!open || (connection.up.done && connection.down.done)) {
				close(connection.client);
				close(connection.server);
				connections.erase(connections.begin() + (long)i);
				continue;
			}
			i++;
		}
	}
}
