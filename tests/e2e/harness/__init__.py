"""The end-to-end harness: see tests/e2e/README.md."""

from .bus import Keyring, SessionBus
from .display import Window, active_window_id, screenshot, windows
from .fakes import FakeTools
from .hosts import (FOREIGN_HOST, MAKER_DOMAIN, PANEL_PATH, PANEL_QUERY, PANEL_URL, REFUSED_HOST,
                    SECOND_HOST, SERVICE_HOST, SERVICE_ORIGIN, UNRESOLVED_HOST, UNTRUSTED_HOST)
from .pages import HARNESS_JS, page
from .server import Request, Response, TestServer
from .shell import Shell, ShellFactory, process_tree

__all__ = ["FOREIGN_HOST", "MAKER_DOMAIN", "PANEL_PATH", "PANEL_QUERY", "PANEL_URL",
           "REFUSED_HOST", "SECOND_HOST", "SERVICE_HOST", "SERVICE_ORIGIN", "UNRESOLVED_HOST",
           "UNTRUSTED_HOST", "FakeTools", "HARNESS_JS", "Keyring", "Request", "Response",
           "SessionBus", "Shell",
           "ShellFactory", "TestServer", "Window", "active_window_id", "page", "process_tree",
           "screenshot", "windows"]
