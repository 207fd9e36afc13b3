@0xd66ed639ebff7f18;
# Payload of a NOTIFY message to the input method service.

using Cxx = import "/capnp/c++.capnp";
$Cxx.namespace("vexo::schema");

struct NotifyArgument {
  kind @0 :UInt16;
  # 0: the argument is text.

  text @1 :Text;
  # The notification's argument, UTF-8.

  reserved @2 :UInt64;
  # Always 0; gives the data section the second word that the service expects.
}
