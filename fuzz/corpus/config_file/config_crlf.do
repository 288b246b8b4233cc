Quorlin Config File
<Net> top.cpu.clk
<NetU> top.count
<Comment> bus signals
<NetB> top.cpu.state
