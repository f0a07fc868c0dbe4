"""The product's compiled-in hosts and start URL, as the tests meet them."""

SERVICE_HOST = "app.morvek.example"
SECOND_HOST = "play.morvek.example"
MAKER_DOMAIN = "morvek.example"
FOREIGN_HOST = "foreign.example.net"
UNRESOLVED_HOST = "missing.morvek.example"  # left out of the hosts file
REFUSED_HOST = "closed.morvek.example"  # resolves; nothing listens
UNTRUSTED_HOST = "badcert.morvek.example"  # a certificate from an unknown CA

PANEL_PATH = "/app/quorafen"
PANEL_QUERY = "standalone=1&sv=1.0.0.2"
PANEL_URL = f"https://{SERVICE_HOST}{PANEL_PATH}?{PANEL_QUERY}"
SERVICE_ORIGIN = f"https://{SERVICE_HOST}"
