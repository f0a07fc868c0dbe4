#include "context/app_context.hpp"
#include "qf_index_html_br.hpp"

namespace qf::context {

std::vector<shell::Asset> embedded_assets() {
  return {
      shell::Asset{"/index.html", std::span(qf_index_html_br, qf_index_html_br_size), "text/html"}};
}

}  // namespace qf::context
