Quorlin Config File
<Net> top.clk
<NetU>top.clk
<NetB>Xtop.cpu.pc
<net> top.count
<Bogus> top.count
Net top.count

<Comment>
<Comment>    indented note
<Net>
<Net> top.nosuch.clk
<NetD> .gclk
<NetD> top.cpu.state