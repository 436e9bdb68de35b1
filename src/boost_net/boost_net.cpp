// Asio's and Beast's own code, compiled once for the whole project: every file
// that includes them is built with the separate-compilation switches (the
// boost_net target gives them), so it only instantiates the templates it uses.
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
