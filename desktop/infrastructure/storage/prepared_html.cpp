#include "infrastructure/storage/prepared_html.hpp"

#include "infrastructure/storage/descriptor.hpp"

namespace florn::infrastructure::storage {

void PreparedHtml::give_up() {
  if (parent_.valid()) remove_tree_at(parent_.get(), staging_);
  parent_.reset();
  staging_.clear();
  destination_.clear();
  parents_.remove();
}

}  // namespace florn::infrastructure::storage
