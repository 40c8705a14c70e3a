#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A link with a fixed delay each way, as a display reached over ssh -X has.

    delay_proxy.py SERVER_PORT DELAY_MS

Listens on the loopback interface only, on the first free X display port from
6100 up, and prints that display's number once it listens. Every connection to
it is carried to 127.0.0.1:SERVER_PORT, each chunk in either direction held
DELAY_MS before it is passed on, in order; the bandwidth is the loopback's.
"""
import asyncio
import sys


async def carry(reader, writer, delay):
    loop = asyncio.get_running_loop()
    held = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await held.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                break
            writer.write(data)
            await writer.drain()
        writer.close()

    delivering = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(1 << 16)
            held.put_nowait((loop.time() + delay, data))
            if not data:
                break
    except ConnectionError:
        held.put_nowait((loop.time() + delay, b""))
    await delivering


async def main():
    server_port = int(sys.argv[1])
    delay = float(sys.argv[2]) / 1000

    async def connect(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", server_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(carry(client_reader, server_writer, delay),
                             carry(server_reader, client_writer, delay),
                             return_exceptions=True)

    for display in range(100, 1000):
        try:
            server = await asyncio.start_server(connect, "127.0.0.1", 6000 + display)
        except OSError:
            continue
        print(display, flush=True)
        async with server:
            await server.serve_forever()
    sys.exit("delay_proxy: no free display port")


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
