"""HTTPS server that plays every host of the test network.

One server listens on 127.0.0.1:443 and 127.0.0.1:8443 with the run's test certificate (names marked
"untrusted" in names.txt get a self-signed one through SNI), and on 127.0.0.1:80 in plain HTTP for
the http cases. Answers are chosen by the Host header,
port and path; every request is recorded; pages report results to POST /__report.
"""

from __future__ import annotations

import json
import os
import socket
import ssl
import struct
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from typing import Any, Callable, Iterable

REPORT_PATH = "/__report"
HARNESS_SCRIPT_PATH = "/__harness.js"
PORTS = (443, 8443)
PLAIN_PORTS = (80,)


@dataclass
class Request:
    """One request as the server saw it."""

    method: str
    host: str  # from the Host header, without the port, lower case
    port: int  # the port the request arrived on
    target: str  # the request target as sent: path and query
    path: str
    query: dict[str, list[str]]
    headers: dict[str, str]  # header names in lower case; repeated headers joined with ", "
    body: bytes
    at: float = field(default_factory=time.monotonic)

    def header(self, name: str, default: str | None = None) -> str | None:
        return self.headers.get(name.lower(), default)

    def arg(self, name: str, default: str | None = None) -> str | None:
        """The first value of a query parameter."""
        values = self.query.get(name)
        return values[0] if values else default

    def json(self) -> Any:
        return json.loads(self.body.decode("utf-8"))

    def form(self) -> dict[str, list[str]]:
        return urllib.parse.parse_qs(self.body.decode("utf-8"), keep_blank_values=True)


@dataclass
class Response:
    """An answer. `delay` waits before answering; `drop` closes the connection with a reset instead."""

    status: int = 200
    body: bytes | str = b""
    content_type: str = "text/html; charset=utf-8"
    headers: dict[str, str] = field(default_factory=dict)
    delay: float = 0.0
    drop: bool = False

    @staticmethod
    def json(value: Any, status: int = 200, headers: dict[str, str] | None = None,
             delay: float = 0.0) -> "Response":
        return Response(status, json.dumps(value), "application/json", dict(headers or {}), delay)

    @staticmethod
    def html(text: str, status: int = 200, headers: dict[str, str] | None = None,
             delay: float = 0.0) -> "Response":
        return Response(status, text, "text/html; charset=utf-8", dict(headers or {}), delay)

    @staticmethod
    def text(text: str, status: int = 200, headers: dict[str, str] | None = None,
             delay: float = 0.0) -> "Response":
        return Response(status, text, "text/plain; charset=utf-8", dict(headers or {}), delay)

    @staticmethod
    def redirect(location: str, status: int = 302) -> "Response":
        return Response(status, b"", "text/plain", {"Location": location})

    @staticmethod
    def reset(delay: float = 0.0) -> "Response":
        return Response(drop=True, delay=delay)


Handler = Response | Callable[[Request], Response]


class TestServer:
    """The routes, records and reports shared by the listeners on both ports.

    Routes:  server.route(host, path, handler, port=None, method=None)
             server.page(host, path, html)           server.json(host, path, value, status=200)
    A handler is a Response or a function Request -> Response; a route added later for the same
    key replaces the earlier one. Unrouted requests get 404.
    Records: server.requests(host=, path=, method=), server.wait_request(...).
    Reports: server.wait_report(name, timeout), server.reports(name).
    """

    __test__ = False  # not a pytest class

    def __init__(self, tls_dir: str, untrusted_names: Iterable[str] = ()):
        self._lock = threading.Condition()
        self._routes: dict[tuple[str, int | None, str, str | None], Handler] = {}
        self._requests: list[Request] = []
        self._reports: list[tuple[str, Any]] = []
        self._handshake_failures: list[str] = []
        self._untrusted = {name.lower() for name in untrusted_names}
        self._context = self._make_context(tls_dir, "server")
        self._untrusted_context = (self._make_context(tls_dir, "untrusted")
                                   if os.path.exists(os.path.join(tls_dir, "untrusted.pem")) else None)
        self._context.sni_callback = self._choose_certificate
        self._listeners: list[_Listener] = []
        self._threads: list[threading.Thread] = []

    @staticmethod
    def _make_context(tls_dir: str, stem: str) -> ssl.SSLContext:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(tls_dir, f"{stem}.pem"),
                                os.path.join(tls_dir, f"{stem}.key"))
        context.set_alpn_protocols(["http/1.1"])
        return context

    def _choose_certificate(self, sock: ssl.SSLSocket, name: str | None, _context) -> None:
        if name and name.lower() in self._untrusted and self._untrusted_context is not None:
            sock.context = self._untrusted_context

    # -- life --------------------------------------------------------------------------------

    def start(self, address: str = "127.0.0.1", ports: Iterable[int] = PORTS,
              plain_ports: Iterable[int] = PLAIN_PORTS) -> "TestServer":
        for port, tls in [(p, True) for p in ports] + [(p, False) for p in plain_ports]:
            listener = _Listener((address, port), self, tls)
            thread = threading.Thread(target=listener.serve_forever, kwargs={"poll_interval": 0.1},
                                      name=f"https-{port}", daemon=True)
            thread.start()
            self._listeners.append(listener)
            self._threads.append(thread)
        return self

    def stop(self) -> None:
        for listener in self._listeners:
            listener.shutdown()
            listener.server_close()
        self._listeners.clear()

    def reset(self) -> None:
        """Forget routes, requests and reports (between tests)."""
        with self._lock:
            self._routes.clear()
            self._requests.clear()
            self._reports.clear()
            self._handshake_failures.clear()

    # -- routes ------------------------------------------------------------------------------

    def route(self, host: str, path: str, handler: Handler, port: int | None = None,
              method: str | None = None) -> None:
        with self._lock:
            self._routes[(host.lower(), port, path, method.upper() if method else None)] = handler

    def page(self, host: str, path: str, html: str, port: int | None = None,
             headers: dict[str, str] | None = None, delay: float = 0.0) -> None:
        self.route(host, path, Response.html(html, headers=headers, delay=delay), port)

    def panel(self, html: str, delay: float = 0.0) -> None:
        """The panel page the shell opens by default (its query is not part of the route)."""
        from .hosts import PANEL_PATH, SERVICE_HOST
        self.page(SERVICE_HOST, PANEL_PATH, html, delay=delay)

    def json(self, host: str, path: str, value: Any, status: int = 200, port: int | None = None,
             method: str | None = None, headers: dict[str, str] | None = None,
             delay: float = 0.0) -> None:
        self.route(host, path, Response.json(value, status, headers, delay), port, method)

    def _find(self, request: Request) -> Handler | None:
        with self._lock:
            for key in ((request.host, request.port, request.path, request.method),
                        (request.host, request.port, request.path, None),
                        (request.host, None, request.path, request.method),
                        (request.host, None, request.path, None)):
                if key in self._routes:
                    return self._routes[key]
        return None

    # -- records -----------------------------------------------------------------------------

    def requests(self, host: str | None = None, path: str | None = None,
                 method: str | None = None, port: int | None = None) -> list[Request]:
        """Recorded requests, oldest first (reports and the harness script left out)."""
        with self._lock:
            return [r for r in self._requests if _matches(r, host, path, method, port)]

    def wait_request(self, host: str | None = None, path: str | None = None,
                     method: str | None = None, port: int | None = None, count: int = 1,
                     timeout: float = 30.0) -> list[Request]:
        """Waits until at least `count` matching requests arrived; returns them all."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                found = [r for r in self._requests if _matches(r, host, path, method, port)]
                if len(found) >= count:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(
                        f"no request {method or ''} {host or '*'}{path or ''} within {timeout} s; "
                        f"seen: {[f'{r.method} {r.host}:{r.port}{r.path}' for r in self._requests]}")
                self._lock.wait(left)

    # -- reports -----------------------------------------------------------------------------

    def wait_report(self, name: str = "result", timeout: float = 30.0, index: int = 0) -> Any:
        """The value of the `index`-th report named `name`, waiting for it to arrive."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                values = [value for (n, value) in self._reports if n == name]
                if len(values) > index:
                    return values[index]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no report {name!r} within {timeout} s; "
                                       f"reports seen: {[n for (n, _) in self._reports]}")
                self._lock.wait(left)

    def reports(self, name: str | None = None) -> list[Any]:
        with self._lock:
            return [value for (n, value) in self._reports if name is None or n == name]

    def handshake_failures(self) -> list[str]:
        """TLS handshakes that failed (a client that refused the certificate, say), as texts."""
        with self._lock:
            return list(self._handshake_failures)

    def _note_handshake_failure(self, port: int, error: Exception) -> None:
        with self._lock:
            self._handshake_failures.append(f"port {port}: {error}")

    def _record(self, request: Request) -> None:
        with self._lock:
            self._requests.append(request)
            self._lock.notify_all()

    def _add_report(self, name: str, value: Any) -> None:
        with self._lock:
            self._reports.append((name, value))
            self._lock.notify_all()


def _matches(r: Request, host, path, method, port) -> bool:
    return ((host is None or r.host == host.lower()) and (path is None or r.path == path)
            and (method is None or r.method == method.upper()) and (port is None or r.port == port))


class _Listener(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address: tuple[str, int], owner: TestServer, tls: bool):
        self.owner = owner
        self.tls = tls
        super().__init__(address, _RequestHandler)

    def finish_request(self, request, client_address) -> None:
        if not self.tls:
            try:
                _RequestHandler(request, client_address, self)
            except OSError:
                pass
            return
        # The TLS handshake runs here, on the connection's own thread, so that a slow or failed
        # handshake never holds up the accept loop.
        try:
            tls = self.owner._context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.owner._note_handshake_failure(self.server_address[1], error)
            return
        try:
            _RequestHandler(tls, client_address, self)
        except OSError:
            pass  # the client went away, or the handler reset the connection on purpose
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address) -> None:
        pass  # clients that go away mid-request are normal here


class _RequestHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuorafenTestServer/1"
    timeout = 60

    def log_message(self, format, *args) -> None:  # noqa: A002 - the base class's name
        pass

    def _handle(self) -> None:
        owner: TestServer = self.server.owner
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        host_header = self.headers.get("Host", "")
        host = host_header.rsplit(":", 1)[0] if not host_header.startswith("[") else host_header
        split = urllib.parse.urlsplit(self.path)
        headers: dict[str, str] = {}
        for name, value in self.headers.items():
            key = name.lower()
            headers[key] = f"{headers[key]}, {value}" if key in headers else value
        request = Request(method=self.command, host=host.lower(), port=self.server.server_address[1],
                          target=self.path, path=split.path,
                          query=urllib.parse.parse_qs(split.query, keep_blank_values=True),
                          headers=headers, body=body)

        if split.path == REPORT_PATH:
            self._report(owner, request)
            return
        if split.path == HARNESS_SCRIPT_PATH and request.method == "GET":
            from .pages import HARNESS_JS
            self._send(Response(200, HARNESS_JS, "text/javascript; charset=utf-8",
                                {"Cache-Control": "no-store"}))
            return

        owner._record(request)
        handler = owner._find(request)
        if handler is None:
            response = Response.text(f"no route for {request.host}:{request.port}{request.path}", 404)
        elif isinstance(handler, Response):
            response = handler
        else:
            response = handler(request)
        if response.delay > 0:
            time.sleep(response.delay)
        if response.drop:
            self._reset_connection()
            return
        self._send(response)

    def _report(self, owner: TestServer, request: Request) -> None:
        cors = {"Access-Control-Allow-Origin": "*", "Access-Control-Allow-Methods": "POST",
                "Access-Control-Allow-Headers": "Content-Type", "Cache-Control": "no-store"}
        if request.method == "OPTIONS":
            self._send(Response(204, b"", "text/plain", cors))
            return
        name = request.arg("name", "result") or "result"
        try:
            value = json.loads(request.body.decode("utf-8")) if request.body else None
        except (UnicodeDecodeError, json.JSONDecodeError):
            value = request.body.decode("utf-8", "replace")
        owner._add_report(name, value)
        self._send(Response(204, b"", "text/plain", cors))

    def _send(self, response: Response) -> None:
        body = response.body.encode("utf-8") if isinstance(response.body, str) else response.body
        self.send_response(response.status)
        names = {name.lower() for name in response.headers}
        if "content-type" not in names and response.status != 204:
            self.send_header("Content-Type", response.content_type)
        if "cache-control" not in names:
            self.send_header("Cache-Control", "no-store")
        for name, value in response.headers.items():
            self.send_header(name, value)
        if response.status != 204 and response.status != 304:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and response.status not in (204, 304):
            self.wfile.write(body)
        self.wfile.flush()

    def _reset_connection(self) -> None:
        raw = self.connection
        try:
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        except OSError:
            pass
        self.close_connection = True
        try:
            # Close the TCP socket under the TLS layer, so that the peer sees a reset.
            os.close(raw.detach()) if hasattr(raw, "detach") else raw.close()
        except OSError:
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = _handle
